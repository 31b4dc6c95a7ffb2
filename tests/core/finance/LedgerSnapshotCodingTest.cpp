// SPDX-License-Identifier: MIT
// The ledger snapshot coded one transaction at a time: it reads what the whole-document coding
// reads, refuses what it refuses, and reads files written either way; written piece by piece, a
// ledger that cannot be written whole leaves the earlier file.
#include "core/finance/FinanceStore.h"
#include "platform/Paths.h"
#include "platform/PrivateFileStream.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace kovalt::test {
namespace {

// The ledger the writing tests start from, with something in each of its three lists. Positions
// matter: the infinity test spoils transactions[1], and longLedger repeats the front transaction.
FinanceStore::TxSnapshot sampleSnapshot()
{
    FinanceStore::TxSnapshot s;
    Transaction lunch;
    lunch.id = 9;
    lunch.date = QStringLiteral("12/03/2025");
    lunch.amount = 18.5;
    lunch.currency = QStringLiteral("AUD");
    lunch.category = QStringLiteral("餐饮");
    lunch.desc = QStringLiteral("Lunch \"special\" ]}[{ \\ end"); // brackets and quotes inside a text
    lunch.desc_cn = QStringLiteral("午饭 😀");
    lunch.items_count = 3;
    lunch.split_ratio = 0.5;
    Transaction salary;
    salary.id = 7;
    // Written in another form than the lunch's date. The round trip compares whole transactions,
    // so a coding that normalised dates would fail it.
    salary.date = QStringLiteral("2025-03-01");
    salary.amount = -3850;
    // The lunch leaves amount_aud at its default, so the two rows together cover the field both
    // set and untouched.
    salary.amount_aud = -3850;
    salary.direction = QStringLiteral("income");
    s.transactions = {lunch, salary};
    s.categories = {FinanceCategory{1, QStringLiteral("餐饮"), QStringLiteral("#F97316"), 1, QStringLiteral("生活"),
                                    QStringLiteral("必要"), QStringLiteral("expense")}};
    PendingImport row;
    row.id = 4;
    row.description = QStringLiteral("NETFLIX.COM");
    row.amount = 18.99;
    s.pendingImports = {row};
    return s;
}

TEST(LedgerSnapshotCoding, AWrittenSnapshotReadsBackEitherWay)
{
    const FinanceStore::TxSnapshot snapshot = sampleSnapshot();
    const QByteArray written = FinanceStore::encodeLedgerSnapshot(snapshot);
    EXPECT_EQ(FinanceStore::decodeLedgerSnapshot(written), snapshot);
    // The whole-document reader has to accept text written piece by piece, otherwise a file would
    // depend on which reader opens it.
    EXPECT_EQ(decode<FinanceStore::TxSnapshot>(written), snapshot);
    EXPECT_EQ(json::parse(written), json::write(snapshot)); // the same JSON as the record's own form
    // A file written whole, as before, reads one transaction at a time.
    EXPECT_EQ(FinanceStore::decodeLedgerSnapshot(encode(snapshot)), snapshot);
    // Empty lists still have to appear in the text: the reader refuses a document in which a list
    // is missing, so leaving them out would make an empty ledger unreadable.
    const FinanceStore::TxSnapshot empty;
    EXPECT_EQ(FinanceStore::decodeLedgerSnapshot(FinanceStore::encodeLedgerSnapshot(empty)), empty);
}

TEST(LedgerSnapshotCoding, ANumberWithoutJsonFormWritesNothing)
{
    FinanceStore::TxSnapshot snapshot = sampleSnapshot();
    // Infinity has no JSON form. It sits in the second row, so a good row has been passed before
    // the failure; the exception then leaves the caller without any text at all.
    snapshot.transactions[1].amount_aud = std::numeric_limits<double>::infinity();
    EXPECT_THROW(FinanceStore::encodeLedgerSnapshot(snapshot), EncodeError);
}

//! `sampleSnapshot` with `count` transactions: a ledger written in many pieces.
FinanceStore::TxSnapshot longLedger(int count)
{
    FinanceStore::TxSnapshot s = sampleSnapshot();
    // A copy, not a reference: the list it comes from is cleared on the next line.
    const Transaction lunch = s.transactions.front();
    s.transactions.clear();
    for (int i = 0; i < count; ++i) {
        s.transactions.push_back(lunch);
        // Ids run from 1 to count, so a row lost, doubled or swapped at the border of two pieces
        // makes the comparison fail.
        s.transactions.back().id = i + 1;
    }
    return s;
}

TEST(LedgerSnapshotCoding, ALedgerOfManyPiecesReadsBackWhole)
{
    const FinanceStore::TxSnapshot snapshot = longLedger(3000);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("finance-store.json"));
    // The callback's bool is the word of the ledger's writer; writePrivateFileBy turns it into the
    // outcome for the whole file.
    ASSERT_TRUE(paths::writePrivateFileBy(
        file, [&snapshot](QIODevice& out) { return FinanceStore::writeLedgerSnapshot(snapshot, out); }));
    const std::optional<QByteArray> written = paths::readFile(file);
    ASSERT_TRUE(written);
    // Guards the premise of the test. Over 3000 rows, 262144 bytes ask for about 87 bytes a row; a
    // much shorter text might fit in one piece and prove nothing about joining them.
    ASSERT_GT(written->size(), 256 * 1024); // far more than one piece
    EXPECT_EQ(FinanceStore::decodeLedgerSnapshot(*written), snapshot);
}

TEST(LedgerSnapshotCoding, ALedgerThatCannotBeWrittenWholeLeavesTheEarlierFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("finance-store.json"));
    const QByteArray earlier = FinanceStore::encodeLedgerSnapshot(sampleSnapshot());
    ASSERT_TRUE(paths::writePrivateFile(file, earlier));
    // The last row has no JSON form: the pieces before it were written already.
    FinanceStore::TxSnapshot snapshot = longLedger(3000);
    snapshot.transactions.back().amount_aud = std::numeric_limits<double>::quiet_NaN();
    // Here the failure arrives as false, while encodeLedgerSnapshot throws EncodeError for such a
    // number. Code that saves through a file has to check the result.
    EXPECT_FALSE(paths::writePrivateFileBy(
        file, [&snapshot](QIODevice& out) { return FinanceStore::writeLedgerSnapshot(snapshot, out); }));
    // Compares an optional with the earlier bytes, so a file that vanished fails just as a
    // half-written one does.
    EXPECT_EQ(paths::readFile(file), earlier);

    QBuffer refusing; // a device that takes no byte
    refusing.open(QIODevice::ReadOnly);
    // The snapshot itself is fine this time, so the false can come only from the device's refusal
    // to take the bytes.
    EXPECT_FALSE(FinanceStore::writeLedgerSnapshot(sampleSnapshot(), refusing));
}

TEST(LedgerSnapshotCoding, TheReaderAgreesWithTheWholeDocumentReader)
{
    const QByteArray row = R"({"id":1,"date":"2025-03-01","amount":2})";
    // Holds no comma at either end: each case below adds its own, which lets it place these lists
    // before or after the transactions.
    const QByteArray lists = R"("categories":[],"pendingImports":[])";
    struct Case {
        const char* name;
        QByteArray text;
        // One expectation for both readers: a text is either read by both, with equal results, or
        // refused by both.
        bool reads;
    };
    // With a key given twice, the row already read has to be dropped: a reader that appended would
    // end with one transaction instead of none. The NUL case states its length of 32, since a
    // plain C string would end at the NUL and the rest of the text would be lost.
    const Case cases[] = {
        {"compact", "{\"transactions\":[" + row + "," + row + "]," + lists + "}", true},
        {"blanks everywhere", " \n{ \"transactions\" :\t[ " + row + " ,\r\n" + row + " ] , " + lists + " }\n", true},
        {"keys in another order", "{" + lists + ",\"transactions\":[" + row + "]}", true},
        {"a key given twice: the last counts", "{\"transactions\":[" + row + "],\"transactions\":[]," + lists + "}", true},
        {"an unknown key", "{\"note\":{\"a\":[1,{\"b\":\"]\"}]},\"transactions\":[]," + lists + "}", true},
        {"an escaped key", "{\"\\u0074ransactions\":[" + row + "]," + lists + "}", true},
        {"empty", "", false},
        {"not an object", "[]", false},
        {"a list missing", "{\"transactions\":[],\"categories\":[]}", false},
        {"a list that is null", "{\"transactions\":null," + lists + "}", false},
        {"a row without an amount", "{\"transactions\":[{\"id\":1,\"date\":\"x\"}]," + lists + "}", false},
        {"a row that is not an object", "{\"transactions\":[1]," + lists + "}", false},
        {"cut short in a row", "{\"transactions\":[{\"id\":1,\"date\":\"x\",\"amo", false},
        {"cut short in a text", "{\"transactions\":[{\"id\":1,\"date\":\"x", false},
        {"a trailing comma", "{\"transactions\":[" + row + ",]," + lists + "}", false},
        {"a missing comma", "{\"transactions\":[" + row + row + "]," + lists + "}", false},
        {"text after the end", "{\"transactions\":[]," + lists + "}x", false},
        {"a key that is not a text", "{1:[]," + lists + "}", false},
        {"a malformed unknown value", "{\"note\":tru,\"transactions\":[]," + lists + "}", false},
        {"a NUL in an unknown value", QByteArray("{\"note\":\"a\0b\",\"transactions\":[],", 32) + lists + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FinanceStore::TxSnapshot> whole;
        try {
            // The whole-document reader runs first as the reference. A DecodeError leaves the
            // optional empty; an exception of another type escapes and fails the test.
            whole = decode<FinanceStore::TxSnapshot>(c.text);
        } catch (const DecodeError&) {
        }
        EXPECT_EQ(whole.has_value(), c.reads) << "the whole-document reader";
        if (c.reads) {
            ASSERT_TRUE(whole);
            EXPECT_EQ(FinanceStore::decodeLedgerSnapshot(c.text), *whole);
        } else {
            // A refusal must be the same exception type as the reference throws, so callers can
            // handle both readers alike.
            EXPECT_THROW(FinanceStore::decodeLedgerSnapshot(c.text), DecodeError);
        }
    }
}

} // namespace
} // namespace kovalt::test
