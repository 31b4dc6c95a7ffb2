// SPDX-License-Identifier: MIT
// Sign-in, the signed-in user's profile and the people bound to the account.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

//! Body of POST /auth/login. Holds the password: never log it.
struct LoginRequest {
    QString username;
    QString password;

    static auto jsonFields()
    {
        return json::fields(json::field("username", &LoginRequest::username),
                          json::field("password", &LoginRequest::password));
    }
};

struct LoginResponse {
    QString token; //!< the account's bearer token
    std::int64_t user_id = 0;
    QString username; //!< the name the token is stored under (not the typed one)
    QString display_name;

    static auto jsonFields()
    {
        return json::fields(json::field("token", &LoginResponse::token), json::field("user_id", &LoginResponse::user_id),
                          json::field("username", &LoginResponse::username),
                          json::field("display_name", &LoginResponse::display_name));
    }
};

struct UserProfile {
    //! Another user bound to the account.
    struct Relation {
        std::int64_t id = 0; //!< the bound user's id
        QString username;
        QString display_name;
        std::optional<QString> avatar_url;
        QString role;      //!< "admin", anything else is a member
        QString direction; //!< "outgoing" when the current user made the binding

        static auto jsonFields()
        {
            return json::fields(json::field("id", &Relation::id), json::field("username", &Relation::username),
                              json::field("display_name", &Relation::display_name),
                              json::field("avatar_url", &Relation::avatar_url), json::field("role", &Relation::role),
                              json::field("direction", &Relation::direction));
        }

        bool operator==(const Relation&) const = default;
        friend std::size_t qHash(const Relation& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
    };

    std::int64_t id = 0;
    QString username;
    QString display_name;
    std::optional<QString> avatar_url;
    std::optional<std::vector<Relation>> relations; //!< absent and empty stay apart

    static auto jsonFields()
    {
        return json::fields(json::field("id", &UserProfile::id), json::field("username", &UserProfile::username),
                          json::field("display_name", &UserProfile::display_name),
                          json::field("avatar_url", &UserProfile::avatar_url),
                          json::field("relations", &UserProfile::relations));
    }

    bool operator==(const UserProfile&) const = default;
    friend std::size_t qHash(const UserProfile& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Body of POST /auth/relations.
struct AddRelationRequest {
    QString username; //!< an existing account on the server
    QString role;     //!< the relation screen sends "member"

    static auto jsonFields()
    {
        return json::fields(json::field("username", &AddRelationRequest::username),
                          json::field("role", &AddRelationRequest::role));
    }
};

//! Body of POST /auth/relations/transfer.
struct TransferOwnerRequest {
    std::int64_t member_id = 0; //!< the member who becomes administrator

    static auto jsonFields() { return json::fields(json::field("member_id", &TransferOwnerRequest::member_id)); }
};

// Their codecs are compiled once, in AuthModels.cpp.
KOVALT_JSON_CODEC_EXTERN(LoginRequest);
KOVALT_JSON_CODEC_EXTERN(LoginResponse);
KOVALT_JSON_CODEC_EXTERN(UserProfile);
KOVALT_JSON_CODEC_EXTERN(AddRelationRequest);
KOVALT_JSON_CODEC_EXTERN(TransferOwnerRequest);

} // namespace kovalt
