// SPDX-License-Identifier: MIT
// What the centre column shows: the only navigation state of the window.
#pragma once

#include "app/kit/page/Organ.h"

namespace kovalt {

struct KovaltRoute {
    enum class Kind { Home, Conversation, Organ };

    Kind kind = Kind::Home;
    OrganID organ = OrganID::Finance; //!< meaningful for Kind::Organ only
    QString sub;                      //!< free text; meaningful for Kind::Organ only

    static KovaltRoute home() { return {}; }
    static KovaltRoute conversation() { return {Kind::Conversation, OrganID::Finance, {}}; }
    static KovaltRoute organRoute(OrganID o, QString s) { return {Kind::Organ, o, std::move(s)}; }

    bool isOrgan() const { return kind == Kind::Organ; }

    friend bool operator==(const KovaltRoute& a, const KovaltRoute& b)
    {
        if (a.kind != b.kind)
            return false;
        return a.kind != Kind::Organ || (a.organ == b.organ && a.sub == b.sub);
    }
    friend std::size_t qHash(const KovaltRoute& r, std::size_t seed = 0) noexcept
    {
        if (r.kind != Kind::Organ)
            return qHashMulti(seed, static_cast<int>(r.kind));
        return qHashMulti(seed, static_cast<int>(r.kind), rawValue(r.organ), r.sub);
    }
};

} // namespace kovalt
