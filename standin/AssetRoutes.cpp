// SPDX-License-Identifier: MIT
// Physical assets with their photos, the financial-assets figure, net worth and cash flow.
#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Secrets.h"

#include <optional>
#include <string_view>

namespace kovalt::standin {

namespace {

// Serves the household's possessions with their photos, and the money figures derived from
// accounts, holdings and transactions. Records are read and written under the household of the
// signed-in user, and so are the photo rows, whose bytes sit in the database next to the type
// found at upload. Amounts in other currencies are converted to AUD through Ledger before they are
// added. Input is checked before it is stored, so the net worth sum can read valuation and
// currency without defaults.
constexpr std::size_t kMaxPhoto = 10u * 1024u * 1024u;
const std::vector<std::string> kStatuses{"in_use", "idle", "disposed"};

//! The image type that `bytes` are, by their first bytes; none for anything else (SVG, GIF, text…).
std::optional<std::string> photoType(const std::string& bytes)
{
    // The size test comes first: short data simply does not match, and compare is never given a
    // position past the end, where it would throw.
    const auto startsWith = [&bytes](std::size_t at, std::string_view magic) {
        return bytes.size() >= at + magic.size() && bytes.compare(at, magic.size(), magic) == 0;
    };
    if (startsWith(0, "\xFF\xD8\xFF"))
        return "image/jpeg";
    if (startsWith(0, std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return "image/png";
    // RIFF is a container shared with other formats, so the name at offset 8 has to match too; the
    // four bytes between them hold a length and are skipped.
    if (startsWith(0, "RIFF") && startsWith(8, "WEBP"))
        return "image/webp";
    // HEIF: an "ftyp" box first, with a brand of the HEVC-coded kinds.
    for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
        if (startsWith(4, "ftyp") && startsWith(8, brand))
            return "image/heic";
    // The upload handler turns this into a refusal.
    return std::nullopt;
}

// Reads the columns by position, so it fits only rows selected with kImageColumns.
Json imageView(const Row& row)
{
    // The address carries an unguessable key instead of the id; it is served to the household only.
    return {{"id", row.integer(0)},          {"asset_id", row.integer(1)}, {"url", "/photos/" + row.text(2)},
            {"kind", row.text(3)},           {"sort_order", row.integer(4)}, {"created_at", row.text(5)}};
}

// The column order is the index order in imageView; change both together. The trailing space lets
// callers append their WHERE directly.
constexpr const char* kImageColumns = "SELECT id, asset_id, photo_key, kind, sort_order, created_at FROM asset_images ";

// Takes the asset by value and returns it with its images added, at the cost of one query per
// asset. The id settles equal sort_order values, which can occur after a deletion.
Json assetView(Services& s, std::int64_t household, Json asset)
{
    Json images = Json::array();
    for (const auto& row : s.db.query(std::string(kImageColumns) + "WHERE scope = ? AND asset_id = ? ORDER BY sort_order, id",
                                      {household, asset["id"].get<std::int64_t>()}))
        images.push_back(imageView(row));
    asset["images"] = images;
    return asset;
}

void addPhysicalAssetRoutes(Router& router, Services& s)
{
    static const BodyShape create{text("name"),         text("category"),       number("purchase_price"),
                                  number("valuation"),  text("currency"),       text("location"),
                                  text("status").among(kStatuses),              text("note"),
                                  text("acquired_date").opt(), text("purchase_url").opt(),
                                  text("purchase_platform").opt(), text("purchase_date").opt()};
    // The same fields as create, all optional: what the client leaves out keeps its stored value.
    static const BodyShape update{text("name").opt(),        text("category").opt(),  number("purchase_price").opt(),
                                  number("valuation").opt(), text("currency").opt(),  text("location").opt(),
                                  text("status").among(kStatuses).opt(),              text("note").opt(),
                                  text("acquired_date").opt(), text("purchase_url").opt(),
                                  text("purchase_platform").opt(), text("purchase_date").opt()};
    // Checks the two dates as well as the currency, and skips fields that are absent, so it serves
    // both create and update. The handlers capture it by value because this local is gone once the
    // routes are registered.
    const auto checkCurrency = [&s](const Json& body) {
        if (body.contains("currency") && !Ledger(s).knownCurrency(body["currency"]))
            badInput("不支持的币种 " + body["currency"].get<std::string>());
        for (const char* day : {"acquired_date", "purchase_date"})
            if (body.contains(day) && !dates::parseDay(body[day]))
                badInput(std::string(day) + " 应为 yyyy-MM-dd");
    };

    router.get("/finance/physical-assets", [&s](Call& c) -> std::optional<Json> {
        // The 1 is a condition that always holds, so the next one can be appended with AND.
        // Archived assets are hidden unless include_archived is exactly "true"; disposed ones are
        // shown unless include_disposed is exactly "false".
        std::string where = c.param("include_archived") == std::optional<std::string>("true") ? "1" : "archived = 0";
        if (c.param("include_disposed") == std::optional<std::string>("false"))
            where += " AND status <> 'disposed'";
        Json out = Json::array();
        for (auto& a : s.physicalAssets.list(c.me().household, {where, {}, "id"}))
            out.push_back(assetView(s, c.me().household, a));
        return out;
    });
    router.post("/finance/physical-assets", [&s, checkCurrency](Call& c) -> std::optional<Json> {
        Json body = c.body(create);
        checkCurrency(body);
        body["created_at"] = s.clock.stamp();
        return Json{{"ok", true}, {"id", s.physicalAssets.insert(c.me().household, body)}};
    });
    router.put("/finance/physical-assets/{n}", [&s, checkCurrency](Call& c) -> std::optional<Json> {
        const Json body = c.body(update);
        checkCurrency(body);
        Json asset = s.physicalAssets.get(c.me().household, c.id(0), "资产");
        // Replaces the top-level keys found in body and leaves the others, created_at among them,
        // as they were.
        asset.update(body);
        s.physicalAssets.replace(c.me().household, c.id(0), asset);
        return Json{{"ok", true}, {"id", c.id(0)}};
    });
    router.del("/finance/physical-assets/{n}", [&s](Call& c) -> std::optional<Json> {
        Json asset = s.physicalAssets.get(c.me().household, c.id(0), "资产");
        // Deleting only stamps the asset; the record and its photos stay. A second delete succeeds
        // as well and keeps the first time.
        if (!asset.contains("archived_at")) {
            asset["archived_at"] = s.clock.stamp();
            s.physicalAssets.replace(c.me().household, c.id(0), asset);
        }
        return Json{{"ok", true}, {"id", c.id(0)}};
    });
    router.upload("/finance/physical-assets/{n}/images", [&s](Call& c) -> std::optional<Json> {
        s.physicalAssets.get(c.me().household, c.id(0), "资产");
        if (!c.request.has_file("file"))
            badInput("缺少图片文件 file");
        const auto file = c.request.get_file_value("file");
        // A file of exactly 10485760 bytes is still accepted.
        if (file.content.empty() || file.content.size() > kMaxPhoto)
            badInput("图片为空或超过 10 MB");
        // The bytes decide, not the declared type: anything else (an SVG with scripts, say) is refused.
        const std::optional<std::string> type = photoType(file.content);
        if (!type)
            badInput("只能上传 JPEG、PNG、HEIC 或 WebP 图片");
        // kind is an optional part of the multipart form and becomes "photo" when it is not sent.
        const std::string kind =
            c.request.has_file("kind") ? bounds::name("图片类型", c.request.get_file_value("kind").content) : "photo";
        // The number of photos so far becomes the new sort_order, so the first gets 0. With 0, 1
        // and 2 stored and 0 deleted, the next gets 2 again and follows the older 2 by its higher
        // id.
        const auto count = s.db.query("SELECT COUNT(*) FROM asset_images WHERE scope = ? AND asset_id = ?",
                                      {c.me().household, c.id(0)});
        s.db.run("INSERT INTO asset_images(scope, asset_id, photo_key, kind, content_type, bytes, sort_order, created_at) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                 {c.me().household, c.id(0), secrets::randomHex(16), kind, *type,
                  Blob(file.content.begin(), file.content.end()), count.front().integer(0), s.clock.stamp()});
        // Must come right after the insert, since another insert would change lastInsertId.
        // Reading the row back gives the reply the same form as in the asset list.
        const auto rows = s.db.query(std::string(kImageColumns) + "WHERE id = ?", {s.db.lastInsertId()});
        return imageView(rows.front());
    });
    router.del("/finance/physical-assets/{n}/images/{n}", [&s](Call& c) -> std::optional<Json> {
        // The asset and the household are part of the condition, so an image id under the wrong
        // asset deletes nothing and is answered with 404.
        if (s.db.run("DELETE FROM asset_images WHERE scope = ? AND asset_id = ? AND id = ?",
                     {c.me().household, c.id(0), c.id(1)}) == 0)
            notFound("图片");
        return Json{{"ok", true}, {"id", c.id(1)}};
    });
    router.get("/photos/{s}", [&s](Call& c) -> std::optional<Json> {
        const auto rows = s.db.query("SELECT content_type, bytes FROM asset_images WHERE photo_key = ? AND scope = ?",
                                     {c.arg(0), c.me().household});
        if (rows.empty())
            notFound("图片");
        const Blob& bytes = rows.front().blob(1);
        // The content type is the one photoType found at upload. The response is complete here, so
        // the handler returns no JSON.
        c.response.set_content(std::string(bytes.begin(), bytes.end()), rows.front().text(0));
        return std::nullopt;
    });
}

void addWorthRoutes(Router& router, Services& s)
{
    // Gives a household that has stored nothing yet a value of 0 AUD, so the net worth sum needs
    // no special case. The routes copy this lambda, as it ends with the function.
    const auto financial = [&s](std::int64_t household) {
        return s.docs.getOr(household, "financial_assets", Json{{"value", 0.0}, {"currency", "AUD"}, {"updated", ""}});
    };
    router.get("/finance/financial-assets", [financial](Call& c) -> std::optional<Json> { return financial(c.me().household); });
    router.put("/finance/financial-assets", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{number("value"), text("currency"), text("updated").opt()};
        Json body = c.body(shape);
        if (!Ledger(s).knownCurrency(body["currency"]))
            badInput("不支持的币种 " + body["currency"].get<std::string>());
        // The client's own time is kept when it sends one; otherwise the clock supplies it.
        if (!body.contains("updated"))
            body["updated"] = s.clock.stamp();
        s.docs.put(c.me().household, "financial_assets", body);
        return Json{{"ok", true}};
    });
    router.get("/finance/net-worth", [&s, financial](Call& c) -> std::optional<Json> {
        const Ledger ledger(s);
        const std::int64_t household = c.me().household;
        double cash = 0;
        // Each balance is converted at its own currency's rate before it is added; archived
        // accounts are left out.
        for (const auto& a : s.accounts.list(household, {"archived = 0", {}, "id"}))
            cash += ledger.systemBalance(household, a) * ledger.audPerUnit(household, a["currency"]);
        const Json fin = financial(household);
        const double financialAud = fin["value"].get<double>() * ledger.audPerUnit(household, fin["currency"]);
        double physical = 0;
        // Disposed assets are excluded here even when they are not archived, though the asset list
        // shows them by default.
        for (const auto& a : s.physicalAssets.list(household, {"archived = 0 AND status <> 'disposed'", {}, "id"}))
            physical += a["valuation"].get<double>() * ledger.audPerUnit(household, a["currency"]);
        // The net worth is rounded from the unrounded sum, not added up from the rounded parts.
        return Json{{"net_worth_aud", cents(cash + financialAud + physical)}, {"cash_aud", cents(cash)},
                    {"financial_aud", cents(financialAud)}, {"physical_aud", cents(physical)},
                    {"fx_cny_aud", ledger.audPerUnit(household, "CNY")}};
    });
    router.get("/finance/cash-flow", [&s](Call& c) -> std::optional<Json> {
        const auto month = dates::parseMonth(c.requireParam("month"));
        if (!month)
            badInput("month 应为 yyyy-MM");
        const Ledger ledger(s);
        double in = 0, out = 0;
        // The last day is found by going one month on and one day back: from 2024-02-01 to
        // 2024-03-01 to 2024-02-29.
        for (const auto& tx : ledger.between(c.me().household, *month, month->addMonths(1).addDays(-1))) {
            // Transfers are neither inflow nor outflow. The rest is split by sign as in the
            // ledger, where zero or more is spending, and added as a positive amount.
            if (tx.value("category", std::string()) == "转账")
                continue;
            const double aud = ledger.aud(tx);
            (aud >= 0 ? out : in) += std::abs(aud);
        }
        return Json{{"month", dates::monthText(*month)}, {"inflow", cents(in)}, {"outflow", cents(out)},
                    {"net", cents(in - out)}};
    });
}

} // namespace

// Both groups of handlers hold on to s by reference, so the services must live as long as the
// router does.
void addAssetRoutes(Router& router, Services& s)
{
    addPhysicalAssetRoutes(router, s);
    addWorthRoutes(router, s);
}

} // namespace kovalt::standin
