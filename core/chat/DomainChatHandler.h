// SPDX-License-Identifier: MIT
// One line of text for one domain store: a placeholder for the chat bar, a busy flag, the relay's
// health, a readiness flag and the operation that acts on the line.
#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace kovalt {

class AssetsStore;
class FinanceStore;
class ServersStore;
class TimeStore;

class DomainChatError : public std::exception {
public:
    enum class Kind { notImplemented, actionFailed };

    //! "<domain>领域的对话功能开发中，敬请期待".
    static DomainChatError notImplemented(const QString& domain);
    static DomainChatError actionFailed(const QString& reason);

    Kind kind() const { return m_kind; }
    const QString& errorDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    DomainChatError(Kind kind, QString description);

    Kind m_kind;
    QString m_description;
    std::string m_what;
};

class DomainChatHandler {
public:
    virtual ~DomainChatHandler() = default;
    virtual QString chatPlaceholder() const = 0;
    virtual bool isSubmitting() const = 0;
    virtual std::optional<bool> relayHealthy() const = 0;
    virtual bool isReady() const = 0;
    //! Throws DomainChatError.
    virtual QCoro::Task<void> handle(QString text) = 0;
};

class FinanceChatHandler final : public DomainChatHandler {
public:
    explicit FinanceChatHandler(FinanceStore& store) : m_store(store) {}
    QString chatPlaceholder() const override;
    bool isSubmitting() const override;
    std::optional<bool> relayHealthy() const override;
    bool isReady() const override { return true; }
    //! The finance store keeps a failure on the draft; never throws.
    QCoro::Task<void> handle(QString text) override;

private:
    FinanceStore& m_store;
};

class TimeChatHandler final : public DomainChatHandler {
public:
    explicit TimeChatHandler(TimeStore& store) : m_store(store) {}
    QString chatPlaceholder() const override;
    bool isSubmitting() const override { return false; }
    std::optional<bool> relayHealthy() const override { return std::nullopt; }
    bool isReady() const override { return true; }
    //! A submission that carried out nothing fails with the time store's message.
    QCoro::Task<void> handle(QString text) override;

private:
    TimeStore& m_store;
};

class AssetsChatHandler final : public DomainChatHandler {
public:
    explicit AssetsChatHandler(AssetsStore& store) : m_store(store) {}
    QString chatPlaceholder() const override;
    bool isSubmitting() const override { return false; }
    std::optional<bool> relayHealthy() const override { return std::nullopt; }
    bool isReady() const override { return false; }
    QCoro::Task<void> handle(QString text) override;

private:
    AssetsStore& m_store;
};

class ServersChatHandler final : public DomainChatHandler {
public:
    explicit ServersChatHandler(ServersStore& store) : m_store(store) {}
    QString chatPlaceholder() const override;
    bool isSubmitting() const override;
    std::optional<bool> relayHealthy() const override { return std::nullopt; }
    bool isReady() const override { return false; }
    QCoro::Task<void> handle(QString text) override;

private:
    ServersStore& m_store;
};

} // namespace kovalt
