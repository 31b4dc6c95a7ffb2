// SPDX-License-Identifier: MIT
// The demo people's deadlines and mail, the owner's servers and asset pages, and past reports.
#include "standin/Dates.h"
#include "standin/DemoSeedParts.h"
#include "standin/ReportBuilder.h"

namespace kovalt::standin::demo {

namespace {

// Fills the inbox side of the demo: deadlines, mail, asset pages, server status and past reports.
// seedInbox is the entry point for what both people get, and its owner flag picks the richer data
// set and adds the asset pages. seedServers and seedReports are called on their own. Dates are
// mostly offsets from today or from the clock, so the data keeps its shape whenever it is seeded.
// The newsletter functions supply one HTML body and the bytes of its banner.
std::string stampDaysAgo(const Services& s, int days, int hours = 0)
{
    // The hours come on top of the days: (3, 2) means three days and two hours before now.
    return s.clock.now().addDays(-days).addSecs(-3600 * hours).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
}

// The keys are fixed and their prefix matters: the deadline routes let a user rewrite or delete
// only "manual-" items, while "inbox-" items accept just a status change. An item added here needs
// the prefix that fits its source.
void seedDeadlines(Services& s, const User& user, const QDate& today, bool owner)
{
    // Offsets are whole days from today and may be negative: due(-3) on 10 March gives
    // "2025-03-07" in 2025.
    const auto due = [&](int days) { return dates::dayText(today.addDays(days)); };
    std::vector<std::pair<std::string, Json>> items;
    if (owner) {
        // The set covers the different shapes a deadline can have: an assignment with a time of
        // day, an exam with venue and seat, a milestone without a course, one item already done,
        // and personal items with and without a note. Optional fields are left out, not stored
        // empty.
        items = {
            {"inbox-canvas-101", {{"title", "COMP90054 Assignment 2：规划器实现"}, {"source", "canvas"}, {"course", "COMP90054 AI Planning"},
                                  {"due_at", due(5)}, {"kind", "assignment"}, {"status", "open"}, {"time_of_day", "23:59"}}},
            {"inbox-canvas-102", {{"title", "COMP90054 期末考试"}, {"source", "canvas"}, {"course", "COMP90054 AI Planning"},
                                  {"due_at", due(21)}, {"kind", "exam"}, {"status", "open"}, {"exam_time", "14:15–16:15"},
                                  {"venue", "Royal Exhibition Building"}, {"seat", "B-112"}, {"exam_format", "闭卷"}}},
            {"inbox-zevazad-201", {{"title", "下学期选课截止"}, {"source", "zevazad"}, {"due_at", due(9)}, {"kind", "milestone"},
                                   {"status", "open"}}},
            {"inbox-canvas-99", {{"title", "COMP90049 Project 1"}, {"source", "canvas"}, {"course", "COMP90049 Machine Learning"},
                                 {"due_at", due(-3)}, {"kind", "assignment"}, {"status", "done"}}},
            {"manual-demo-visa", {{"title", "准备续签签证材料"}, {"source", "manual"}, {"due_at", due(14)}, {"kind", "personal"},
                                  {"status", "open"}, {"note", "体检报告和银行流水"}}},
            {"manual-demo-rent", {{"title", "交下个月房租"}, {"source", "manual"}, {"due_at", due(3)}, {"kind", "personal"},
                                  {"status", "open"}}},
        };
        // This list names a third course that has no deadline above. The courses route merges the
        // list with the courses of the items, so that course is offered although no item carries
        // it.
        s.docs.put(user.id, "ddl/courses",
                   Json::array({"COMP90054 AI Planning", "COMP90049 Machine Learning", "INFO90002 Database Systems"}));
    } else {
        // The second item is one day overdue and still open, so reading it back gives days_left
        // -1. The course list is not written for this person; the courses route then falls back to
        // an empty array and collects courses from the items alone.
        items = {
            {"inbox-canvas-301", {{"title", "语言学论文初稿"}, {"source", "canvas"}, {"course", "LING20001 Linguistics"},
                                  {"due_at", due(7)}, {"kind", "assignment"}, {"status", "open"}}},
            {"manual-demo-gym", {{"title", "健身卡续费"}, {"source", "manual"}, {"due_at", due(-1)}, {"kind", "personal"},
                                 {"status", "open"}}},
        };
    }
    // The key is passed separately from the document and does not appear inside it.
    for (const auto& [id, item] : items)
        s.deadlines.insert(user.id, item, id);
}

// Where the demo newsletter's remote content lives: the stand-in's own address under
// `scripts/run`, so that allowing it reaches nothing outside the machine.
constexpr const char* kNewsletterRemoteBase = "http://127.0.0.1:8787";

void seedMail(Services& s, const User& user, bool owner)
{
    // The rows below fill these fields by position, so a new field belongs at the end, with a
    // default, or every row has to change. The defaults at the end let ordinary mails stop after
    // the action flag.
    struct Mail {
        int daysAgo;
        const char* source;
        const char* kind;
        const char* sender;
        const char* address;
        const char* title;
        const char* snippet;
        // Runs from 0.05 to 0.92 in the rows below, and also decides the priority of an analysed
        // mail.
        double importance;
        const char* status;
        bool ad;
        const char* summary; // empty: not analysed
        const char* type;
        bool action;
        bool html = true; // false: a plain-text mail, without an HTML body
        int minutesAgo = 0; // else received this many minutes ago, not `daysAgo` days and two hours
        bool rich = false;  // the demo newsletter's HTML instead of the snippet's paragraph
    };
    // Both branches name the vector type because a bare braced list cannot be an operand of the
    // conditional operator. A row that needs a late field must fill in those before it: the rich
    // newsletter passes html as true and minutesAgo as 0 just to reach its last flag.
    const std::vector<Mail> mails = owner ? std::vector<Mail>{
        {0, "canvas", "deadline", "Canvas", "notifications@instructure.com", "Assignment 2 将于 5 天后截止",
         "COMP90054 Assignment 2 的提交截止时间为本周日 23:59。", 0.92, "new", false, "作业 2 周日截止，需要提交代码和报告。", "deadline", true},
        {0, "gmail", "email", "CommBank", "noreply@commbank.com.au", "Your statement is ready",
         "Your monthly statement for Everyday Account is now available.", 0.55, "new", false, "本月账单已出。", "finance", false},
        {1, "zevazad", "announcement", "学生服务中心", "student-centre@zevazad.edu", "下学期选课将于下周开放",
         "请在截止日期前完成选课，逾期将无法注册。", 0.8, "new", false, "下周开放选课，记得按时选。", "announcement", true},
        {1, "gmail", "email", "JB Hi-Fi", "deals@jbhifi.com.au", "黑五特惠：耳机低至五折",
         "精选耳机、音箱限时优惠，仅限本周。", 0.1, "new", true, "", "", false},
        {2, "canvas", "grade", "Canvas", "notifications@instructure.com", "COMP90049 Project 1 成绩已发布",
         "你的 Project 1 得分为 18/20。", 0.75, "read", false, "Project 1 得分 18/20。", "grade", false},
        {3, "qq", "email", "妈妈", "mom@qq.com", "周末视频吗", "这周末有空视频吗？家里都挺好的。", 0.7, "read", false,
         "妈妈约周末视频。", "personal", true},
        {4, "gmail", "email", "Myki", "noreply@ptv.vic.gov.au", "Myki 余额不足提醒", "你的 Myki 卡余额低于 5 澳元。", 0.45, "read",
         false, "Myki 余额不足，需要充值。", "finance", true},
        {5, "gmail", "email", "Uber Eats", "promo@uber.com", "今晚外卖减 10 澳元", "输入优惠码即可立减。", 0.05, "archived", true,
         "", "", false},
        {6, "zevazad", "announcement", "图书馆", "library@zevazad.edu", "考试周图书馆延长开放", "考试周期间图书馆开放至 24 点。",
         0.4, "done", false, "考试周图书馆开到午夜。", "announcement", false},
        {8, "gmail", "email", "GitHub", "noreply@github.com", "[orvane] 新的 issue 被创建", "有人在 orvane 仓库创建了新的 issue。",
         0.5, "read", false, "仓库有新 issue。", "work", false},
        {0, "Gmail", "newsletter", "Medium Daily Digest", "noreply@medium.com", "今日推荐：Qt 6 的新模块",
         "本期精选：Qt 6.4 的新模块与性能改进。", 0.3, "new", false, "Qt 6 新模块精选。", "newsletter", false, true, 20},
        {10, "gmail", "newsletter", "Qt 周刊", "weekly@qt-weekly.example", "Qt 周刊 · 第 42 期：WebEngine 与安全",
         "本期：WebEngine 加固、表格排版与远程图片。", 0.35, "read", false, "Qt 周刊：WebEngine 加固与排版技巧。", "newsletter",
         false, true, 0, true},
        {12, "qq", "email", "李老师", "li.laoshi@qq.com", "论文修改意见", "附件是论文的修改意见，请查收。下周三前改好发我。", 0.6,
         "read", false, "", "", false, false},
    } : std::vector<Mail>{
        {0, "canvas", "deadline", "Canvas", "notifications@instructure.com", "语言学论文初稿一周后截止",
         "LING20001 论文初稿提交截止时间为下周。", 0.9, "new", false, "论文初稿一周后截止。", "deadline", true},
        {2, "gmail", "email", "Sephora", "news@sephora.com.au", "会员日双倍积分", "本周末会员日全场双倍积分。", 0.05, "new", true, "", "",
         false},
    };
    for (const auto& m : mails) {
        // A positive minutesAgo wins over daysAgo. The digest with 20 is therefore twenty minutes
        // old, while other rows with daysAgo 0 are two hours old. Zero cannot mean "just now",
        // since it selects the second branch.
        const std::string received =
            m.minutesAgo > 0
                ? s.clock.now().addSecs(-60 * m.minutesAgo).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString()
                : stampDaysAgo(s, m.daysAgo, 2);
        // The analysed flag is derived from the summary, so the two cannot disagree: a row with an
        // empty summary is stored as not analysed, and the type and action given in that row are
        // ignored.
        Json doc{{"source", m.source},     {"kind", m.kind},           {"sender", m.sender},
                 {"sender_addr", m.address}, {"title", m.title},       {"snippet", m.snippet},
                 {"received_at", received},                            {"importance_score", m.importance},
                 {"status", m.status},     {"is_ad", m.ad},            {"ai_analyzed", *m.summary != '\0'}};
        // The rich flag is tested first, because such a row also has html set. A plain-text mail
        // gets no html_body key at all, which differs from having an empty one.
        if (m.rich)
            doc["html_body"] = demoNewsletterHtml(kNewsletterRemoteBase);
        else if (m.html)
            doc["html_body"] = std::string("<p>") + m.snippet + "</p>";
        if (*m.summary) {
            // The comparison is strict: a mail at 0.75 becomes high, while one at exactly 0.7
            // stays medium. There is no low priority in this data.
            const Json analysis{{"summary", m.summary}, {"type", m.type}, {"action_required", m.action},
                                {"priority", m.importance > 0.7 ? "high" : "medium"}};
            // The same analysis is stored twice, once as JSON text and once as an object. A change
            // to its fields reaches both because both come from this one value.
            doc["ai_summary"] = analysis.dump();
            doc["ai_analysis"] = analysis;
        }
        // Unlike the deadlines, mail is inserted without a key chosen here.
        s.mails.insert(user.id, doc);
    }
}

// Adds one page for each of three modes: table, doc and list. The last argument of each insert is
// the page's key, and the third key contains a slash, so code that puts keys into paths has to
// allow for one.
void seedAssetPages(Services& s, const User& owner)
{
    // Each row is an object keyed by the header text, so renaming a header means renaming that key
    // in the rows too. Quantities and values are strings, already formatted with thousands
    // separators.
    s.assetPages.insert(owner.id,
                        Json{{"mode", "table"},
                             {"frontmatter", {{"title", "投资组合"}, {"currency", "AUD"}, {"updated", stampDaysAgo(s, 3)}}},
                             {"table", {{"headers", Json::array({"资产", "数量", "市值"})},
                                        {"rows", Json::array({{{"资产", "VDHG"}, {"数量", "120"}, {"市值", "7,560.00"}},
                                                              {{"资产", "IVV"}, {"数量", "8"}, {"市值", "4,940.00"}}})}}},
                             {"body_md", "每月定投 500 澳元。"}},
                        "portfolio");
    s.assetPages.insert(owner.id,
                        Json{{"mode", "doc"}, {"frontmatter", {{"title", "保险"}}},
                             {"body_md", "# 保险\n\n- 海外学生医保 OSHC：Bupa，到期 2026-02\n- 租客保险：Youi"}},
                        "insurance");
    // The count in the frontmatter is written by hand and matches the three bullets in the body;
    // change them together.
    s.assetPages.insert(owner.id,
                        Json{{"mode", "list"}, {"frontmatter", {{"title", "订阅"}, {"count", 3}}},
                             {"body_md", "- Spotify\n- iCloud 200GB\n- GitHub Copilot"}},
                        "notes/subscriptions");
}

} // namespace

// Builds the newsletter with its remote addresses pointing at the given base. The text
// deliberately mixes an embedded image, which needs no network, with a stylesheet, a banner and a
// frame that do.
std::string demoNewsletterHtml(const std::string& remoteBase)
{
    // If a viewer runs the script, the document title turns into "ran" and the body is replaced,
    // so it is visible at once whether scripts are active. The javascript link sets the same title
    // when it is followed.
    std::string html = R"(<link rel="stylesheet" href="{remote}/newsletter/style.css">
<div style="max-width:560px">
<h2 style="color:#111827;margin:0 0 8px">Qt 周刊 · 第 42 期</h2>
<p><img src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAIklEQVR42mNwPBsER/+RAC5xhkGogRhFyOKDUcNoPAwKDQBgqS6fSEmGuAAAAABJRU5ErkJggg==" width="32" height="32" alt="Qt">
本期聊聊如何把网页内容安全地嵌进桌面应用，以及表格排版的几个技巧。</p>
<p><img id="banner" src="{remote}/newsletter/banner.png" width="480" height="120" alt="本期横幅"></p>
<table style="border-collapse:collapse;width:100%">
<tr><th style="text-align:left;border-bottom:1px solid #E5E7EB">主题</th><th style="text-align:left;border-bottom:1px solid #E5E7EB">阅读</th></tr>
<tr><td>WebEngine 的请求拦截</td><td><a href="https://doc.qt.io/qt-6/qwebengineurlrequestinterceptor.html">文档</a></td></tr>
<tr><td>离线配置与隐私</td><td><a href="https://doc.qt.io/qt-6/qwebengineprofile.html">文档</a></td></tr>
<tr><td>本期抽奖</td><td><a href="javascript:document.title='ran'">点此领取奖品</a></td></tr>
</table>
<p>有问题？写信给 <a href="mailto:editor@qt-weekly.example">编辑部</a>。</p>
<iframe src="{remote}/newsletter/frame.html" width="300" height="60"></iframe>
<script>document.title='ran';document.body.innerHTML='脚本运行了';</script>
</div>)";
    const std::string marker = "{remote}";
    // The search resumes after the inserted text. A base that itself contained the marker would
    // otherwise be found again and replaced without end. An empty base simply removes the markers.
    for (std::size_t at = html.find(marker); at != std::string::npos; at = html.find(marker, at + remoteBase.size()))
        html.replace(at, marker.size(), remoteBase);
    return html;
}

std::string demoNewsletterBanner()
{
    static constexpr char kBannerPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x01\xe0\x00\x00\x00\x78"
    "\x08\x02\x00\x00\x00\xa5\xf4\xb6\x58\x00\x00\x01\x73\x49\x44\x41\x54\x78\xda\xed\xd4\x41\x0d\x00"
    "\x20\x0c\x04\xc1\xbe\x90\xc6\x17\xb7\x28\xc1\x02\x3a\x8a\x00\x04\xd0\x84\xb9\x8c\x82\x7b\x6c\x8c"
    "\xbe\x01\x28\x28\x5c\x00\x20\xd0\x00\x08\x34\x80\x40\x03\x20\xd0\x00\x02\x0d\x80\x40\x03\x20\xd0"
    "\x00\x02\x0d\x80\x40\x03\x08\x34\x00\x02\x0d\x80\x40\x03\x08\x34\x00\x02\x0d\x20\xd0\x00\x08\x34"
    "\x80\x40\x03\x20\xd0\x00\x08\x34\x80\x40\x03\x20\xd0\x00\x02\x0d\x80\x40\x03\x20\xd0\x00\x02\x0d"
    "\x80\x40\x03\x08\x34\x00\x02\x0d\x20\xd0\x00\x08\x34\x00\x02\x0d\x20\xd0\x00\x08\x34\x80\x40\x03"
    "\x20\xd0\x00\x08\x34\x80\x40\x03\x20\xd0\x00\x02\x0d\x80\x40\x03\x08\xb4\x17\x00\x04\x1a\x00\x81"
    "\x06\x10\x68\x00\x04\x1a\x40\xa0\x01\x10\x68\x00\x04\x1a\x40\xa0\x01\x10\x68\x00\x81\x06\x40\xa0"
    "\x01\x10\x68\x00\x81\x06\x40\xa0\x01\x04\x1a\x00\x81\x06\x10\x68\x00\x04\x1a\x00\x81\x06\x10\x68"
    "\x00\x04\x1a\x40\xa0\x01\x10\x68\x00\x04\x1a\x40\xa0\x01\x10\x68\x00\x81\x06\x40\xa0\x01\x04\x1a"
    "\x00\x81\x06\x40\xa0\x01\x04\x1a\x00\x81\x06\x10\x68\x00\x04\x1a\x80\x2b\xd0\x69\x66\x66\x25\x27"
    "\xd0\x66\x66\x02\x6d\x66\x66\x02\x6d\x66\x26\xd0\x66\x66\x26\xd0\x66\x66\xbf\x05\xba\xcd\x05\x40"
    "\x41\x02\x0d\x20\xd0\x00\x08\x34\x80\x40\x03\x20\xd0\x00\x02\x0d\x80\x40\x03\x20\xd0\x00\x02\x0d"
    "\x80\x40\x03\x08\x34\x00\x02\x0d\x80\x40\x03\x08\x34\x00\x02\x0d\x20\xd0\x00\x08\x34\x80\x40\x03"
    "\x20\xd0\x00\x08\x34\x80\x40\x03\x20\xd0\x00\x02\x0d\x80\x40\x03\x20\xd0\x00\x02\x0d\x80\x40\x03"
    "\x08\x34\x00\x02\x0d\x20\xd0\x00\x08\x34\x00\x02\x0d\x20\xd0\x00\x08\x34\x80\x40\x03\xf0\xd4\x01"
    "\x42\x4c\x1d\x8e\x77\xb5\x69\xab\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is passed explicitly because the data contains zero bytes, at which the
    // constructor for C strings would stop. The subtraction drops the terminating zero that the
    // compiler adds to the literal.
    return std::string(kBannerPng, sizeof kBannerPng - 1);
}

// The deadlines and mail go to whichever person is passed; the asset pages are written only for
// the owner.
void seedInbox(Services& s, const User& user, const QDate& today, bool owner)
{
    seedDeadlines(s, user, today, owner);
    seedMail(s, user, owner);
    if (owner)
        seedAssetPages(s, user);
}

void seedServers(Services& s, const User& owner)
{
    // Taken once, so the overview and the two hosts that are up carry exactly the same time.
    const std::string now = s.clock.stamp();
    // Builds one service entry. The domain key is left out when the text is empty, while the port
    // is written even when it is 0, as for the backup job.
    const auto service = [](const char* name, bool ok, int port, const char* type, const char* domain) {
        Json svc{{"name", name}, {"ok", ok}, {"port", port}, {"type", type}};
        if (*domain)
            svc["domain"] = domain;
        return svc;
    };
    // The three hosts show the states ok, warn and down, with less detail each time. The second
    // has no ip and no metrics history; the third also lacks spec, metrics and the live flag.
    // Readers must treat these keys as optional. On the first host, the last history values, 23.5
    // and 61.2, repeat the current cpu and memory figures.
    const Json hosts = Json::array({
        {{"id", "syd-1"}, {"name", "syd-1"}, {"provider", "Vultr"}, {"region", "Sydney"}, {"ip", "203.0.113.24"},
         {"spec", {{"vcpu", 2}, {"mem_gb", 4}, {"disk_gb", 80}}}, {"cost_aud_month", 18.0}, {"cost_label", "A$18/月"},
         {"status", "ok"}, {"reported_at", now}, {"live", true},
         {"metrics", {{"cpu_pct", 23.5}, {"mem_pct", 61.2}, {"mem_used_gb", 2.4}, {"mem_total_gb", 3.9}, {"disk_pct", 48.0},
                      {"disk_used_gb", 37.6}, {"disk_total_gb", 78.4}, {"load1", 0.42}, {"load5", 0.38}, {"load15", 0.31},
                      {"uptime_days", 41.6}, {"net_rx_mbps", 3.2}, {"net_tx_mbps", 1.1},
                      {"history", {{"cpu", Json::array({18, 22, 25, 21, 30, 24, 23.5})}, {"mem", Json::array({58, 59, 60, 61, 61, 62, 61.2})}}}}},
         {"services", Json::array({service("orvane-api", true, 8080, "systemd", "api.orvane.example"),
                                   service("postgres", true, 5432, "docker", ""),
                                   service("backup", true, 0, "cron", "")})}},
        {{"id", "mel-home"}, {"name", "mel-home"}, {"provider", "家里"}, {"region", "Melbourne"},
         {"spec", {{"vcpu", 4}, {"mem_gb", 16}, {"disk_gb", 2000}}}, {"cost_aud_month", 0.0}, {"cost_label", "自有"},
         {"status", "warn"}, {"reported_at", now}, {"live", true},
         {"metrics", {{"cpu_pct", 8.1}, {"mem_pct", 35.0}, {"mem_used_gb", 5.6}, {"mem_total_gb", 16.0}, {"disk_pct", 91.3},
                      {"disk_used_gb", 1826.0}, {"disk_total_gb", 2000.0}, {"load1", 0.2}, {"load5", 0.25}, {"load15", 0.22},
                      {"uptime_days", 12.3}}},
         {"services", Json::array({service("brellin", true, 8788, "launchd", "relay.orvane.example"),
                                   service("photo-sync", false, 0, "systemd-user", "")})}},
        {{"id", "sg-1"}, {"name", "sg-1"}, {"provider", "Oracle"}, {"region", "Singapore"}, {"cost_aud_month", 0.0},
         {"cost_label", "免费额度"}, {"status", "down"}, {"reported_at", stampDaysAgo(s, 2)},
         {"services", Json::array({service("status-page", false, 443, "docker", "status.orvane.example")})}},
    });
    // Quotas come in two shapes: a "count" entry has used and limit directly, and a "multi" entry
    // holds them inside its dimensions. The suggestion texts restate host data by hand, such as
    // the disk at 91.3 percent and the host last heard from two days ago, so they need editing
    // when the hosts change.
    const Json capacity{
        {"quotas", Json::array({{{"provider", "Oracle"}, {"name", "ARM 实例"}, {"kind", "count"}, {"used", 1}, {"limit", 4},
                                 {"unit", "OCPU"}, {"full", false}},
                                {{"provider", "Oracle"}, {"name", "免费存储"}, {"kind", "multi"}, {"open", true},
                                 {"dimensions", Json::array({{{"label", "块存储"}, {"used", 50}, {"limit", 200}, {"unit", "GB"}}})}}})},
        {"paid", Json::array({{{"host", "syd-1"}, {"provider", "Vultr"}, {"spec", "2 vCPU / 4 GB"}, {"note", "按月付"}}})},
        {"suggestions", Json::array({{{"level", "warn"}, {"text", "mel-home 磁盘使用超过 90%，请清理或扩容"}},
                                     {{"level", "info"}, {"text", "sg-1 已离线两天，可以考虑停用"}}})}};
    // Live hosts (and the overview) report "now" on every read; sg-1 stays two days behind.
    s.docs.put(owner.id, "servers/overview",
               Json{{"updated_at", now}, {"live", true}, {"hosts", hosts}, {"capacity", capacity}});
    // The server list is a separate Markdown document. Its headings repeat the host names as plain
    // text and do not follow changes to the host data.
    s.docs.put(owner.id, "servers/list",
               Json{{"markdown", "# 服务器清单\n\n## syd-1\nVultr 悉尼，跑 orvane-api 和数据库。\n\n## mel-home\n家里的 NAS，"
                                 "跑 brellin 中继和照片同步。\n\n## sg-1\nOracle 免费实例，状态页。\n"}});
}

// Generates ten reports: seven daily, two weekly and one monthly.
void seedReports(Services& s, const User& user, const QDate& today)
{
    ReportBuilder builder(s);
    // Counting starts at 1, so the newest daily report is for yesterday and the unfinished current
    // day gets none.
    for (int back = 1; back <= 7; ++back)
        builder.generate(user, "daily", dates::dayText(today.addDays(-back)));
    // Stepping back by seven days keeps the weekday and lands in the previous ISO week, whichever
    // day today is.
    for (int back = 1; back <= 2; ++back)
        builder.generate(user, "weekly", dates::weekKey(today.addDays(-7 * back)));
    // addMonths shortens the day where needed: from 31 March 2025 it gives 28 February, so the key
    // is still "2025-02".
    builder.generate(user, "monthly", dates::monthText(today.addMonths(-1)));
}

} // namespace kovalt::standin::demo
