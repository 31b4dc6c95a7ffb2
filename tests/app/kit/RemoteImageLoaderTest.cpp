// SPDX-License-Identifier: MIT
// The picture loader across a change of user: a picture is kept and given out only for the user
// it was fetched for.
#include "app/kit/html/RemoteImageLoader.h"
#include "tests/app/kit/HtmlViewProbe.h"
#include "tests/support/Wait.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kovalt {
namespace {

constexpr QRgb kAmys = 0xffff0000;
constexpr QRgb kBens = 0xff2962ff;

//! A store that only says whose data it holds.
class UserStore final : public StoreBase {
public:
    UserStore() : StoreBase(StoreContext{nullptr, nullptr, UserScope{QStringLiteral("amy"), 1}}, nullptr) {}
    void switchTo(const QString& account, std::uint64_t generation) { resetForUser(UserScope{account, generation}); }

private:
    void clearForUser() override {}
};

//! A download the test answers when it likes.
struct Download {
    QUrl url;
    std::shared_ptr<QPromise<QByteArray>> answer;

    void answerWith(QRgb colour) const
    {
        answer->addResult(test::pngOf(colour));
        answer->finish();
    }
};

QCoro::Task<StoreReply<QByteArray>> awaitAnswer(std::shared_ptr<QPromise<QByteArray>> answer)
{
    QFuture<QByteArray> future = answer->future();
    const QByteArray bytes = co_await future;
    co_return StoreReply<QByteArray>{bytes, std::nullopt, nullptr};
}

class RemoteImageLoaderUsers : public ::testing::Test {
protected:
    RemoteImageLoader::Download download()
    {
        return [this](QUrl url) {
            auto answer = std::make_shared<QPromise<QByteArray>>();
            answer->start();
            downloads.push_back({url, answer});
            return awaitAnswer(answer);
        };
    }
    static QRgb colourOf(const QImage& image) { return image.isNull() ? 0 : image.pixel(0, 0); }

    const QUrl photo{QStringLiteral("https://images.example.invalid/photo.png")};
    UserStore store;
    std::vector<Download> downloads;
    RemoteImageLoader loader{store, download()};
    QSignalSpy delivered{&loader, &RemoteImageLoader::finished};
};

TEST_F(RemoteImageLoaderUsers, APictureLoadedForOneUserIsNotGivenToTheNext)
{
    loader.request(photo);
    ASSERT_EQ(downloads.size(), 1u);
    downloads[0].answerWith(kAmys);
    WAIT_EQ(delivered.count(), 1, 10000);
    ASSERT_EQ(colourOf(loader.cached(photo)), kAmys);

    store.switchTo(QStringLiteral("ben"), 2);
    EXPECT_TRUE(loader.cached(photo).isNull()) << "amy's picture kept for ben";
    loader.request(photo);
    ASSERT_EQ(downloads.size(), 2u) << "ben got amy's picture instead of his own";
    EXPECT_EQ(delivered.count(), 1);
    downloads[1].answerWith(kBens);
    WAIT_EQ(delivered.count(), 2, 10000);
    EXPECT_EQ(colourOf(delivered.at(1).at(1).value<QImage>()), kBens);
    EXPECT_EQ(colourOf(loader.cached(photo)), kBens);
}

// Amy's answer arrives after the switch, before ben's own: it is neither delivered nor kept,
// and ben's request was not taken for hers.
TEST_F(RemoteImageLoaderUsers, AnAnswerThatASwitchOvertookIsNeitherDeliveredNorKept)
{
    loader.request(photo);
    store.switchTo(QStringLiteral("ben"), 2);
    loader.request(photo);
    ASSERT_EQ(downloads.size(), 2u) << "ben's request waits for amy's download";

    downloads[0].answerWith(kAmys);
    downloads[1].answerWith(kBens);
    WAIT_EQ(delivered.count(), 1, 10000);
    EXPECT_EQ(colourOf(delivered.at(0).at(1).value<QImage>()), kBens);
    EXPECT_EQ(colourOf(loader.cached(photo)), kBens);
}

} // namespace
} // namespace kovalt
