// SPDX-License-Identifier: MIT
// What the two credential stores share: their folder, how token text is read and checked.
#pragma once

#include <QString>

#include <optional>

namespace kovalt::credentials {

//! The credential folder "K-Agent" beside the product folder (~/.local/share/K-Agent).
QString folder();

//! C0 controls, DEL and C1 controls.
bool hasControlCharacter(const QString& text);

//! A token as the stores use it: trimmed of whitespace and line breaks; a blank value, or one
//! holding a control character (it would break the Authorization header), counts as none.
std::optional<QString> usableToken(const QString& raw);

//! The environment variable `name` read as a token (see usableToken).
std::optional<QString> environmentToken(const char* name);

//! A small text file read back.
struct TextFile {
    enum class State {
        Missing,    //!< no such file
        Unreadable, //!< exists, but cannot be read or is not UTF-8
        Read,
    };
    State state = State::Missing;
    QString text; //!< trimmed of whitespace and line breaks when Read
};

TextFile readTextFile(const QString& path);

//! The trimmed text of a file, or none when it is missing, unreadable or blank.
std::optional<QString> readValue(const QString& path);

} // namespace kovalt::credentials
