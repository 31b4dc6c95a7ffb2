// SPDX-License-Identifier: MIT
// Generic secrets kept by the desktop's secret service, addressed by service and account.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace kovalt {

class SecretStore {
public:
    enum class Status {
        Ok,          //!< done; a read carries the value
        NotFound,    //!< no item for that service and account
        Unavailable, //!< no secret service answers here (no session bus, no keyring daemon)
        Refused,     //!< the service runs but declined: access denied, or a locked collection
                     //!< whose unlock was dismissed
        Failed,      //!< the service answered with an error
    };

    struct Result {
        Status status = Status::Ok;
        QByteArray value; //!< the secret of a successful read
        int code = 0;     //!< the backend's error code when Failed
        QString message;  //!< the backend's error text when Failed; never holds a secret
    };

    //! Called exactly once per operation, on the thread that started it; possibly before the
    //! operation returns (an unavailable service answers at once). Never blocks the caller on
    //! D-Bus: whether the service runs is asked once in the background and remembered until an
    //! operation fails.
    using Done = std::function<void(const Result&)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString& service, const QString& account, Done done) = 0;
    virtual void write(const QString& service, const QString& account, const QByteArray& value, Done done) = 0;
    //! Removing an item that does not exist reports Ok or NotFound, as the service decides.
    virtual void remove(const QString& service, const QString& account, Done done) = 0;

    //! The desktop's secret service through QtKeychain; Unavailable without a session bus or
    //! without a running secret service on it.
    static SecretStore& system();
};

} // namespace kovalt
