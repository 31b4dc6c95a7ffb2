// SPDX-License-Identifier: MIT
// The hardened HTML view's decisions without the engine: the mail document's bytes, which
// requests may go out, where a clicked link goes.
#include "app/kit/html/HtmlPolicy.h"

#include <gtest/gtest.h>

namespace kovalt::html {
namespace {

// Checks four decisions as plain functions over strings and URLs: how a mail is wrapped into a
// document, where the policy element is inserted, which requests pass and what a clicked link
// does. The parameterized suites pair a row struct with one test body and a table. The last
// argument of each instantiation turns the row's name into the test name, so names must be unique
// within their table and made of letters and digits. No state is shared between tests, so they can
// run in any order.
struct DocumentCase {
    const char* name;
    QString mail;
};

class HtmlPolicyDocument : public ::testing::TestWithParam<DocumentCase> {};

// Sizes and slices are taken on UTF-8 bytes, not on QString units: a Chinese character takes three
// bytes and the emoji four. Comparing bytes also shows that nothing in the mail is escaped,
// repaired or dropped, even when it brings its own html and base elements or unbalanced tags.
TEST_P(HtmlPolicyDocument, IsTheHeadThenTheMailUnchangedThenTheTail)
{
    const QByteArray mail = GetParam().mail.toUtf8();
    const QByteArray document = mailDocument(GetParam().mail).toUtf8();
    // The head is 574 bytes and the tail 15: seven for each closing tag and one for the newline
    // between them. For "<p>hi</p>", nine bytes, the document is 598 bytes long. A wrong size ends
    // the test here, as the slices below would then be cut at the wrong places.
    ASSERT_EQ(document.size(), 574 + mail.size() + 15);
    EXPECT_EQ(document.left(574), mailDocumentHead());
    EXPECT_EQ(document.mid(574, mail.size()), mail);
    EXPECT_EQ(document.right(15), QByteArray("</body>\n</html>"));
}

INSTANTIATE_TEST_SUITE_P(
    Mails, HtmlPolicyDocument,
    ::testing::Values(DocumentCase{"empty", {}}, DocumentCase{"paragraph", QStringLiteral("<p>hi</p>")},
                      DocumentCase{"chinese", QStringLiteral("<p>周末视频吗 😀</p>")},
                      DocumentCase{"ownDocument", QStringLiteral("<html><head><base href=\"http://x/\"></head><body>b</body></html>")},
                      DocumentCase{"brokenMarkup", QStringLiteral("<table><tr><td>1<td>2</table></div></p><b>")}),
    [](const auto& info) { return std::string(info.param.name); });

// A change to the head's text must be carried into the length here and into the offsets of the
// document test above, which uses the same 574.
TEST(HtmlPolicyHead, IsTheTwentyFixedLinesEndingInTheOpenBody)
{
    const QByteArray head = mailDocumentHead();
    EXPECT_EQ(head.size(), 574);
    // Twenty pieces mean nineteen newlines. The last piece is "<body>" with no newline after it,
    // so the mail's first byte follows the tag directly.
    const QList<QByteArray> lines = head.split('\n');
    // Must hold before the lines are indexed, the highest index being 14.
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.front(), "<!DOCTYPE html>");
    EXPECT_EQ(lines[3], "<meta charset=\"utf-8\">");
    EXPECT_EQ(lines[10], "    color: #374151; margin: 12px; padding: 0;");
    EXPECT_EQ(lines[14], "  a { color: #4F46E5; }");
    EXPECT_EQ(lines.back(), "<body>");
    EXPECT_EQ(mailDocumentTail(), QByteArray("</body>\n</html>"));
}

struct PolicyPlaceCase {
    const char* name;
    const char* html;
    const char* shown; //!< "{policy}" stands where the policy's meta element goes
};

class HtmlPolicyWithoutRemoteContent : public ::testing::TestWithParam<PolicyPlaceCase> {};

// The policy comes before anything of the document the parser reads as an element, and after the
// doctype, which before an element would be ignored (the document then laid out in quirks mode).
// Where what comes first cannot be read for certain, the policy goes first.
TEST_P(HtmlPolicyWithoutRemoteContent, PutsThePolicyAfterTheDoctypeBeforeAnyElement)
{
    const PolicyPlaceCase& c = GetParam();
    // An empty document yields the policy element alone, so the expected texts are built from the
    // function's own output and the policy's wording is not repeated in this test.
    const QString meta = withoutRemoteContent(QString());
    // Without this check an empty result would turn every "{policy}" into nothing, and a function
    // that inserts nothing would pass all the rows.
    ASSERT_TRUE(meta.startsWith(QLatin1String("<meta http-equiv=\"Content-Security-Policy\""))) << meta.toStdString();
    EXPECT_EQ(withoutRemoteContent(QString::fromUtf8(c.html)),
              QString::fromUtf8(c.shown).replace(QStringLiteral("{policy}"), meta))
        << c.name;
}

// The rows follow the HTML parser's comment rules. "<!-->" and "<!--->" are complete comments and
// "--!>" closes one, so a doctype after them still counts; a bare "--" inside a comment does not
// end it. The policy goes right behind the doctype's '>', so a newline that followed the doctype
// now follows the policy.
INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlPolicyWithoutRemoteContent,
    ::testing::Values(
        PolicyPlaceCase{"doctype", "<!DOCTYPE html><html>", "<!DOCTYPE html>{policy}<html>"},
        PolicyPlaceCase{"lowerCaseAfterBlanks", "\n \t<!doctype html>\n<p>", "\n \t<!doctype html>{policy}\n<p>"},
        PolicyPlaceCase{"commentsFirst", "<!-- a --><!-- b -- c -->\r\n<!DOCTYPE html><p>",
                        "<!-- a --><!-- b -- c -->\r\n<!DOCTYPE html>{policy}<p>"},
        PolicyPlaceCase{"abruptComments", "<!--><!---><!DOCTYPE html><p>", "<!--><!---><!DOCTYPE html>{policy}<p>"},
        PolicyPlaceCase{"bangClosedComment", "<!-- a --!><!DOCTYPE html>", "<!-- a --!><!DOCTYPE html>{policy}"},
        PolicyPlaceCase{"xmlDeclaration", "<?xml version=\"1.0\"?><!DOCTYPE html><p>",
                        "<?xml version=\"1.0\"?><!DOCTYPE html>{policy}<p>"},
        // The parser ends a doctype at its first '>', in a quoted identifier too.
        PolicyPlaceCase{"quotedIdentifier", "<!DOCTYPE html PUBLIC \"a>b\"><p>",
                        "<!DOCTYPE html PUBLIC \"a>{policy}b\"><p>"},
        PolicyPlaceCase{"noDoctype", "<html><body><img src=\"x\">", "{policy}<html><body><img src=\"x\">"},
        PolicyPlaceCase{"elementFirst", "<p>x</p><!DOCTYPE html>", "{policy}<p>x</p><!DOCTYPE html>"},
        // Read as comments to the end: the doctype and the image are inside them.
        PolicyPlaceCase{"unclosedComment", "<!-- <!DOCTYPE html><img src=\"x\">", "{policy}<!-- <!DOCTYPE html><img src=\"x\">"},
        PolicyPlaceCase{"bangIsNoClose", "<!--!><!DOCTYPE html><img>", "{policy}<!--!><!DOCTYPE html><img>"},
        PolicyPlaceCase{"dashBangIsNoClose", "<!---!><!DOCTYPE html><img>", "{policy}<!---!><!DOCTYPE html><img>"},
        PolicyPlaceCase{"unclosedDoctype", "<!DOCTYPE html", "{policy}<!DOCTYPE html"},
        PolicyPlaceCase{"mailHead", "<!DOCTYPE html>\n<html>\n<head>", "<!DOCTYPE html>{policy}\n<html>\n<head>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RequestCase {
    const char* name;
    const char* url;
    // Whether the URL would become the page itself (Document) or is something a page loads
    // (Resource).
    Request request;
    // The permission for remote content; in the table it makes a difference only for http and
    // https resources.
    bool remote;
    bool allowed;
};

class HtmlPolicyRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HtmlPolicyRequests, FollowTheSchemeTheKindAndThePermission)
{
    const RequestCase& c = GetParam();
    // The scheme of the application's own documents is passed in as an argument. QUrl stores
    // schemes in lower case, so the "HTTPS:" row is decided like "https:".
    EXPECT_EQ(allowsRequest(QUrl(QString::fromUtf8(c.url)), c.request, c.remote, QStringLiteral("kovalt-document")),
              c.allowed);
}

// Most refused rows have the permission switched on, to show that it opens web resources and
// nothing else: file, qrc, ftp, unknown schemes and relative addresses stay refused. A web address
// is refused as the page itself even then. The own document scheme works the other way round,
// passing as a page but not as a resource, while data: passes as both without permission.
INSTANTIATE_TEST_SUITE_P(
    Table, HtmlPolicyRequests,
    ::testing::Values(
        RequestCase{"inlineImage", "data:image/png;base64,AAAA", Request::Resource, false, true},
        RequestCase{"inlineDocument", "data:text/html;charset=UTF-8,%3Cp%3E", Request::Document, false, true},
        RequestCase{"largeDocument", "kovalt-document:document/3", Request::Document, false, true},
        RequestCase{"largeDocumentAsResource", "kovalt-document:document/3", Request::Resource, true, false},
        RequestCase{"httpImageOff", "http://127.0.0.1:9/a.png", Request::Resource, false, false},
        RequestCase{"httpsSheetOff", "https://cdn.example/a.css", Request::Resource, false, false},
        RequestCase{"httpImageOn", "http://127.0.0.1:9/a.png", Request::Resource, true, true},
        RequestCase{"upperCaseOn", "HTTPS://cdn.example/a.css", Request::Resource, true, true},
        RequestCase{"remoteTopLevelOn", "https://tracker.example/", Request::Document, true, false},
        RequestCase{"fileOn", "file:///etc/hostname", Request::Resource, true, false},
        RequestCase{"fileDocument", "file:///etc/hostname", Request::Document, true, false},
        RequestCase{"qrcOn", "qrc:/icons/a.png", Request::Resource, true, false},
        RequestCase{"ftpOn", "ftp://example.invalid/a.png", Request::Resource, true, false},
        RequestCase{"customOn", "tracker:ping", Request::Resource, true, false},
        RequestCase{"relative", "a.png", Request::Resource, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    const char* url;
    // Open hands the address to the outside, Drop lets the click do nothing.
    LinkAction action;
};

class HtmlPolicyLinks : public ::testing::TestWithParam<LinkCase> {};

// The decision rests on the link's address alone; whether remote content is allowed plays no part,
// as linkAction receives nothing but the URL.
TEST_P(HtmlPolicyLinks, OpenOutsideOnlyWebAndMailAddresses)
{
    EXPECT_EQ(linkAction(QUrl(QString::fromUtf8(GetParam().url))), GetParam().action);
}

// Being loadable does not make an address clickable: data: and the own document scheme pass as
// documents in the request table above, yet a link to either is dropped. An unknown scheme and an
// empty address are dropped as well, so a new scheme has to be admitted explicitly and needs a row
// here.
INSTANTIATE_TEST_SUITE_P(Table, HtmlPolicyLinks,
                         ::testing::Values(LinkCase{"https", "https://example.invalid/a?b=1", LinkAction::Open},
                                           LinkCase{"upperCase", "HTTPS://example.invalid/", LinkAction::Open},
                                           LinkCase{"http", "http://example.invalid/", LinkAction::Open},
                                           LinkCase{"mailto", "mailto:editor@example.invalid", LinkAction::Open},
                                           LinkCase{"javascript", "javascript:document.title='ran'", LinkAction::Drop},
                                           LinkCase{"file", "file:///etc/passwd", LinkAction::Drop},
                                           LinkCase{"dataHtml", "data:text/html,<p>x</p>", LinkAction::Drop},
                                           LinkCase{"document", "kovalt-document:document/1", LinkAction::Drop},
                                           LinkCase{"custom", "steam://run/1", LinkAction::Drop},
                                           LinkCase{"empty", "", LinkAction::Drop}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::html
