// SPDX-License-Identifier: MIT
#include "app/kit/theme/Symbols.h"

#include "app/kit/theme/Fonts.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace kovalt {
namespace {

struct Entry {
    const char16_t* name;
    char32_t codepoint;
};

// Sorted by name (checked by a test), searched by binary search.
constexpr Entry kTable[] = {
    {u"airplane", 0xe539}, // flight
    {u"alarm", 0xe855}, // alarm
    {u"archivebox", 0xe149}, // archive
    {u"arrow.2.squarepath", 0xe627}, // sync
    {u"arrow.clockwise", 0xe5d5}, // refresh
    {u"arrow.counterclockwise", 0xe166}, // undo
    {u"arrow.down", 0xe5db}, // arrow_downward
    {u"arrow.down.circle", 0xf181}, // arrow_circle_down
    {u"arrow.down.circle.fill", 0xf181}, // arrow_circle_down
    {u"arrow.down.doc", 0xe2c4}, // file_download
    {u"arrow.down.right", 0xf1e4}, // south_east
    {u"arrow.left", 0xe5c4}, // arrow_back
    {u"arrow.left.arrow.right", 0xe8d4}, // swap_horiz
    {u"arrow.right", 0xe5c8}, // arrow_forward
    {u"arrow.triangle.2.circlepath", 0xe863}, // autorenew
    {u"arrow.up", 0xe5d8}, // arrow_upward
    {u"arrow.up.circle.fill", 0xf182}, // arrow_circle_up
    {u"arrow.up.doc", 0xe9fc}, // upload_file
    {u"arrow.up.forward.app", 0xe89e}, // open_in_new
    {u"arrow.up.right", 0xf1e1}, // north_east
    {u"arrow.uturn.backward.circle.fill", 0xe166}, // undo
    {u"arrow.uturn.up", 0xe15e}, // reply
    {u"autostartstop", 0xe863}, // autorenew
    {u"bag", 0xf1cc}, // shopping_bag
    {u"banknote", 0xef63}, // payments
    {u"battery.100", 0xe1a4}, // battery_full
    {u"bed.double", 0xefdf}, // bed
    {u"bed.double.fill", 0xefdf}, // bed
    {u"bell", 0xe7f5}, // notifications_none
    {u"bell.badge", 0xe7f7}, // notifications_active
    {u"bell.badge.fill", 0xe7f7}, // notifications_active
    {u"bell.fill", 0xe7f4}, // notifications
    {u"bolt.fill", 0xea0b}, // bolt
    {u"book", 0xea19}, // menu_book
    {u"books.vertical", 0xe02f}, // library_books
    {u"brain", 0xea4a}, // psychology
    {u"brain.head.profile", 0xea4a}, // psychology
    {u"briefcase", 0xe8f9}, // work
    {u"briefcase.fill", 0xe8f9}, // work
    {u"bubble.left", 0xe0cb}, // chat_bubble_outline
    {u"bubble.left.and.bubble.right", 0xe0bf}, // forum
    {u"bubble.left.fill", 0xe0ca}, // chat_bubble
    {u"building.2", 0xea40}, // apartment
    {u"building.columns", 0xe84f}, // account_balance
    {u"bus", 0xe530}, // directions_bus
    {u"calendar", 0xe935}, // calendar_today
    {u"calendar.badge.checkmark", 0xe614}, // event_available
    {u"calendar.badge.clock", 0xe8b5}, // schedule
    {u"calendar.badge.exclamationmark", 0xe615}, // event_busy
    {u"calendar.circle", 0xe878}, // event
    {u"calendar.day.timeline.left", 0xe8ed}, // view_day
    {u"camera.viewfinder", 0xe3b4}, // center_focus_strong
    {u"car.fill", 0xe531}, // directions_car
    {u"carrot", 0xeaac}, // cookie
    {u"cart", 0xe8cc}, // shopping_cart
    {u"cart.badge.plus", 0xe854}, // add_shopping_cart
    {u"chart.bar", 0xe26b}, // bar_chart
    {u"chart.bar.doc.horizontal", 0xf071}, // summarize
    {u"chart.bar.fill", 0xe26b}, // bar_chart
    {u"chart.bar.xaxis", 0xe24b}, // insert_chart
    {u"chart.line.uptrend.xyaxis", 0xe8e5}, // trending_up
    {u"chart.line.uptrend.xyaxis.circle", 0xe8e5}, // trending_up
    {u"chart.pie", 0xe6c4}, // pie_chart
    {u"chart.xyaxis.line", 0xe6e1}, // show_chart
    {u"checklist", 0xe6b1}, // checklist
    {u"checkmark", 0xe5ca}, // check
    {u"checkmark.circle", 0xe92d}, // check_circle_outline
    {u"checkmark.circle.fill", 0xe86c}, // check_circle
    {u"checkmark.seal", 0xef76}, // verified
    {u"chevron.down", 0xe5cf}, // expand_more
    {u"chevron.left", 0xe5cb}, // chevron_left
    {u"chevron.left.forwardslash.chevron.right", 0xe86f}, // code
    {u"chevron.right", 0xe5cc}, // chevron_right
    {u"chevron.up", 0xe5ce}, // expand_less
    {u"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    {u"circle", 0xe836}, // radio_button_unchecked
    {u"circle.dotted", 0xe3a2}, // blur_circular
    {u"clock", 0xe8b5}, // schedule
    {u"clock.arrow.circlepath", 0xe889}, // history
    {u"clock.badge", 0xea5d}, // more_time
    {u"clock.badge.exclamationmark", 0xe855}, // alarm
    {u"clock.fill", 0xe8b5}, // schedule
    {u"cpu", 0xe322}, // memory
    {u"cpu.fill", 0xe322}, // memory
    {u"creditcard", 0xe870}, // credit_card
    {u"creditcard.fill", 0xe870}, // credit_card
    {u"cross.case", 0xf109}, // medical_services
    {u"cup.and.saucer", 0xe541}, // local_cafe
    {u"desktopcomputer", 0xe30a}, // computer
    {u"dial.medium", 0xe9e4}, // speed
    {u"doc", 0xe873}, // description
    {u"doc.badge.plus", 0xe89c}, // note_add
    {u"doc.on.doc", 0xe14d}, // content_copy
    {u"doc.plaintext", 0xef42}, // article
    {u"doc.text", 0xe873}, // description
    {u"dollarsign", 0xe227}, // attach_money
    {u"dollarsign.circle", 0xe263}, // monetization_on
    {u"dot.radiowaves.left.and.right", 0xe51e}, // sensors
    {u"drop.fill", 0xe798}, // water_drop
    {u"dumbbell.fill", 0xeb43}, // fitness_center
    {u"ellipsis", 0xe5d3}, // more_horiz
    {u"ellipsis.bubble", 0xe625}, // sms
    {u"ellipsis.circle", 0xe5d3}, // more_horiz
    {u"envelope", 0xe0e1}, // mail_outline
    {u"envelope.fill", 0xe158}, // mail
    {u"envelope.open", 0xe151}, // drafts
    {u"equal.circle", 0xe25d}, // drag_handle
    {u"eurosign.circle", 0xea15}, // euro
    {u"exclamationmark.bubble", 0xe87f}, // feedback
    {u"exclamationmark.circle", 0xe001}, // error_outline
    {u"exclamationmark.circle.fill", 0xe000}, // error
    {u"exclamationmark.clock", 0xe51d}, // running_with_errors
    {u"exclamationmark.shield.fill", 0xf012}, // gpp_bad
    {u"exclamationmark.triangle", 0xf083}, // warning_amber
    {u"exclamationmark.triangle.fill", 0xe002}, // warning
    {u"externaldrive", 0xe1db}, // storage
    {u"eye", 0xe8f4}, // visibility
    {u"eye.slash", 0xe8f5}, // visibility_off
    {u"figure.arms.open", 0xe84e}, // accessibility
    {u"figure.basketball", 0xea26}, // sports_basketball
    {u"figure.dance", 0xea62}, // nightlife
    {u"figure.highintensity.intervaltraining", 0xebc4}, // sports_gymnastics
    {u"figure.hiking", 0xe50a}, // hiking
    {u"figure.mind.and.body", 0xea78}, // self_improvement
    {u"figure.mixed.cardio", 0xea30}, // sports
    {u"figure.outdoor.cycle", 0xe52f}, // directions_bike
    {u"figure.pool.swim", 0xeb48}, // pool
    {u"figure.run", 0xe566}, // directions_run
    {u"figure.stairs", 0xf1a9}, // stairs
    {u"figure.strengthtraining.traditional", 0xeb43}, // fitness_center
    {u"figure.walk", 0xe536}, // directions_walk
    {u"figure.yoga", 0xea78}, // self_improvement
    {u"film", 0xe02c}, // movie
    {u"flag", 0xe153}, // flag
    {u"flame", 0xef55}, // local_fire_department
    {u"flame.fill", 0xef55}, // local_fire_department
    {u"folder", 0xe2c7}, // folder
    {u"folder.fill", 0xe2c7}, // folder
    {u"fork.knife", 0xe56c}, // restaurant
    {u"frying.pan", 0xe7d3}, // soup_kitchen
    {u"fuelpump", 0xe546}, // local_gas_station
    {u"gamecontroller", 0xea28}, // sports_esports
    {u"gearshape", 0xe8b8}, // settings
    {u"gearshape.2.fill", 0xe8b8}, // settings
    {u"gearshape.fill", 0xe8b8}, // settings
    {u"gift", 0xe8f6}, // card_giftcard
    {u"globe", 0xe80b}, // public
    {u"graduationcap", 0xe80c}, // school
    {u"hand.raised", 0xe925}, // pan_tool
    {u"heart.fill", 0xe87d}, // favorite
    {u"heart.text.square", 0xeaa2}, // monitor_heart
    {u"hourglass", 0xe88b}, // hourglass_empty
    {u"house", 0xe88a}, // home
    {u"house.circle", 0xe88a}, // home
    {u"house.fill", 0xe88a}, // home
    {u"info.circle", 0xe88f}, // info_outline
    {u"info.circle.fill", 0xe88e}, // info
    {u"internaldrive", 0xe1db}, // storage
    {u"iphone", 0xe32c}, // smartphone
    {u"key", 0xe73c}, // key
    {u"key.fill", 0xe0da}, // vpn_key
    {u"keyboard", 0xe312}, // keyboard
    {u"laptopcomputer", 0xe31e}, // laptop
    {u"leaf", 0xea35}, // eco
    {u"leaf.fill", 0xea35}, // eco
    {u"line.3.horizontal", 0xe5d2}, // menu
    {u"line.3.horizontal.decrease.circle", 0xe152}, // filter_list
    {u"link", 0xe157}, // link
    {u"list.bullet", 0xe241}, // format_list_bulleted
    {u"list.bullet.rectangle", 0xe0ee}, // list_alt
    {u"list.clipboard", 0xe85d}, // assignment
    {u"list.number", 0xe242}, // format_list_numbered
    {u"location", 0xe569}, // near_me
    {u"location.fill", 0xe55f}, // place
    {u"lock", 0xe899}, // lock_outline
    {u"lock.fill", 0xe897}, // lock
    {u"lock.open", 0xe898}, // lock_open
    {u"lungs.fill", 0xefd8}, // air
    {u"magnifyingglass", 0xe8b6}, // search
    {u"mail", 0xe158}, // mail
    {u"mail.stack", 0xe97f}, // all_inbox
    {u"mappin", 0xe55f}, // place
    {u"mappin.and.ellipse", 0xe0c8}, // location_on
    {u"megaphone", 0xef49}, // campaign
    {u"message", 0xe0c9}, // message
    {u"mic", 0xe029}, // mic
    {u"mic.fill", 0xe029}, // mic
    {u"minus", 0xe15b}, // remove
    {u"minus.circle", 0xe15d}, // remove_circle_outline
    {u"minus.circle.fill", 0xe15c}, // remove_circle
    {u"moon.zzz", 0xef44}, // bedtime
    {u"moon.zzz.fill", 0xef44}, // bedtime
    {u"music.note", 0xe405}, // music_note
    {u"network", 0xeb2f}, // lan
    {u"newspaper", 0xeb81}, // newspaper
    {u"note", 0xf1fc}, // sticky_note_2
    {u"note.text", 0xe26c}, // notes
    {u"number", 0xe9ef}, // tag
    {u"paperclip", 0xe226}, // attach_file
    {u"paperplane", 0xe163}, // send
    {u"paperplane.fill", 0xe163}, // send
    {u"pause.circle.fill", 0xe1a2}, // pause_circle
    {u"pause.fill", 0xe034}, // pause
    {u"pawprint", 0xe91d}, // pets
    {u"pencil", 0xe3c9}, // edit
    {u"pencil.line", 0xe745}, // edit_note
    {u"percent", 0xeb58}, // percent
    {u"person", 0xe7fd}, // person
    {u"person.2.fill", 0xe7fb}, // people
    {u"person.2.slash", 0xe747}, // group_off
    {u"person.crop.circle", 0xe853}, // account_circle
    {u"person.crop.circle.badge.plus", 0xe7fe}, // person_add
    {u"person.crop.circle.badge.questionmark", 0xf106}, // person_search
    {u"person.fill", 0xe7fd}, // person
    {u"phone", 0xe0cd}, // phone
    {u"photo", 0xe410}, // photo
    {u"photo.badge.plus", 0xe43e}, // add_photo_alternate
    {u"pills", 0xf033}, // medication
    {u"pin", 0xf10d}, // push_pin
    {u"pin.fill", 0xf10d}, // push_pin
    {u"pin.slash", 0xf10d}, // push_pin
    {u"play.circle.fill", 0xe1c4}, // play_circle
    {u"play.fill", 0xe037}, // play_arrow
    {u"play.rectangle", 0xf06a}, // smart_display
    {u"plus", 0xe145}, // add
    {u"plus.circle", 0xe148}, // add_circle_outline
    {u"plus.circle.fill", 0xe147}, // add_circle
    {u"point.3.connected.trianglepath.dotted", 0xe9f4}, // hub
    {u"printer", 0xe8ad}, // print
    {u"questionmark.circle", 0xe8fd}, // help_outline
    {u"questionmark.circle.fill", 0xe887}, // help
    {u"questionmark.folder", 0xeb83}, // folder_off
    {u"rectangle.3.group", 0xe8f1}, // view_quilt
    {u"rectangle.portrait.and.arrow.right", 0xe9ba}, // logout
    {u"rectangle.stack", 0xe53b}, // layers
    {u"refrigerator", 0xe8eb}, // kitchen
    {u"safari", 0xe87a}, // explore
    {u"scalemass", 0xf039}, // monitor_weight
    {u"scope", 0xe8e1}, // track_changes
    {u"server.rack", 0xe875}, // dns
    {u"shippingbox", 0xe1a1}, // inventory_2
    {u"sidebar.leading", 0xf114}, // view_sidebar
    {u"sidebar.left", 0xf114}, // view_sidebar
    {u"sidebar.right", 0xf114}, // view_sidebar
    {u"sidebar.right.fill", 0xf114}, // view_sidebar
    {u"sidebar.trailing", 0xf114}, // view_sidebar
    {u"slash.circle", 0xe14b}, // block
    {u"slash.circle.fill", 0xe14b}, // block
    {u"sparkle", 0xe65f}, // auto_awesome
    {u"sparkles", 0xe65f}, // auto_awesome
    {u"sportscourt", 0xea32}, // sports_tennis
    {u"square.and.arrow.down", 0xe171}, // save_alt
    {u"square.and.arrow.up", 0xe6b8}, // ios_share
    {u"square.and.arrow.up.on.square", 0xe6b8}, // ios_share
    {u"square.and.pencil", 0xe3c9}, // edit
    {u"square.grid.2x2", 0xe9b0}, // grid_view
    {u"square.grid.3x3", 0xe5c3}, // apps
    {u"square.stack.3d.up", 0xe53b}, // layers
    {u"star", 0xf06f}, // star_outline
    {u"star.fill", 0xe838}, // star
    {u"stethoscope", 0xf109}, // medical_services
    {u"stop.circle", 0xef71}, // stop_circle
    {u"stop.fill", 0xe047}, // stop
    {u"stopwatch", 0xe425}, // timer
    {u"sun.horizon", 0xe1c6}, // wb_twilight
    {u"sun.max", 0xe430}, // wb_sunny
    {u"sunrise", 0xe1c6}, // wb_twilight
    {u"sunset", 0xea46}, // nights_stay
    {u"tablecells", 0xe265}, // table_chart
    {u"tag", 0xf05b}, // sell
    {u"takeoutbag.and.cup.and.straw", 0xea74}, // takeout_dining
    {u"target", 0xe8e1}, // track_changes
    {u"text.alignleft", 0xe236}, // format_align_left
    {u"textformat", 0xe262}, // text_fields
    {u"thermometer", 0xf076}, // thermostat
    {u"ticket", 0xe638}, // confirmation_number
    {u"timer", 0xe425}, // timer
    {u"trash", 0xe92e}, // delete_outline
    {u"trash.fill", 0xe872}, // delete
    {u"tray", 0xe156}, // inbox
    {u"tray.and.arrow.down.fill", 0xe168}, // move_to_inbox
    {u"tray.full", 0xe156}, // inbox
    {u"tray.full.fill", 0xe156}, // inbox
    {u"tshirt", 0xf19e}, // checkroom
    {u"wallet.bifold", 0xe850}, // account_balance_wallet
    {u"wand.and.rays", 0xe663}, // auto_fix_high
    {u"wand.and.stars", 0xe663}, // auto_fix_high
    {u"waveform.path.ecg", 0xeaa2}, // monitor_heart
    {u"wifi", 0xe63e}, // wifi
    {u"wrench.adjustable", 0xe869}, // build
    {u"xmark", 0xe5cd}, // close
    {u"xmark.circle", 0xe888}, // highlight_off
    {u"xmark.circle.fill", 0xe5c9}, // cancel
    {u"yensign.circle", 0xeafb}, // currency_yen
};

const Entry* find(QStringView name)
{
    const auto* end = std::end(kTable);
    const auto* it = std::lower_bound(std::begin(kTable), end, name,
                                      [](const Entry& e, QStringView n) { return QStringView(e.name) < n; });
    if (it == end || QStringView(it->name) != name)
        return nullptr;
    return it;
}

} // namespace

char32_t Symbols::codepoint(QStringView name)
{
    const Entry* entry = find(name);
    return entry ? entry->codepoint : kNeutral;
}

bool Symbols::knows(QStringView name)
{
    return find(name) != nullptr;
}

QString Symbols::glyph(QStringView name)
{
    const char32_t cp = codepoint(name);
    return QString::fromUcs4(&cp, 1);
}

QStringList Symbols::names()
{
    QStringList out;
    for (const Entry& e : kTable)
        out << QString::fromUtf16(e.name);
    return out;
}

void Symbols::paint(QPainter& painter, const QRectF& rect, QStringView name, int pixelSize, const QColor& color)
{
    painter.save();
    painter.setFont(Fonts::icon(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyph(name));
    painter.restore();
}

} // namespace kovalt
