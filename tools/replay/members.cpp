/*
 * Ties dotted names to functions that each read one value from the running program, and uses that
 * one table for printing and for checks. The Table constructor fills it in step-line order, and
 * table() builds it on first use. writeStepMembers walks it in that order and turns the dots into
 * nested objects; Member::text writes a single value by the same function. canonicalValue goes the
 * other way, parsing a check's value and writing it through JsonWriter again, so that equal values
 * have equal text. Battle members reach through pointers to controls, so both printing paths first
 * test that the window is open.
 */
#include "tools/replay/members.h"

#include <charconv>
#include <optional>

#include "screens/program.h"
#include "tools/replay/decimal_reading.h"
#include "tools/replay/script.h"

namespace panyon::replay {

namespace {

// Gives one piece more than there are dots: "battle.TEKI(8).Picture" becomes battle, TEKI(8) and
// Picture, and "clock" stays a single piece. The path is thus never empty, which the calls of
// front() and back() on it rely on.
std::vector<std::string> cutAtDots(std::string_view name)
{
    std::vector<std::string> path;
    std::size_t at = 0;
    for (;;) {
        const std::size_t dot = name.find('.', at);
        path.emplace_back(name.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos) return path;
        at = dot + 1;
    }
}

// The table, built once.
class Table {
public:
    // The order of the calls is the order of the output. Members under the same object must stay
    // next to each other, or writeStepMembers would close that object and later open a second one
    // under the same key.
    Table()
    {
        add("clock", MemberKind::Whole, [](JsonWriter& json, Program& p) { json.integer(p.toolkit.timeGetTime()); });
        add("open", MemberKind::Windows, [](JsonWriter& json, Program& p) {
            json.beginArray();
            for (const Window* open : p.toolkit.openWindows()) json.string(p.nameOf(*open));
            json.endArray();
        });
        gameRecord();
        battleVariables();
        battleControls();
    }

    std::vector<Member> members;

private:
    void add(std::string name, MemberKind kind, std::function<void(JsonWriter&, Program&)> write)
    {
        // The path is cut before the name is moved into the member; afterwards name no longer
        // holds the text.
        std::vector<std::string> path = cutAtDots(name);
        members.push_back({std::move(name), kind, std::move(path), std::move(write)});
    }

    template <typename Field>
    void whole(const std::string& name, Field Module1::*field)
    {
        // The function keeps the pointer to the field, not its value, so each write reads the
        // program as it is at that moment. Field is a template parameter because the record's
        // fields need not share one type; integer() widens them to 64 bits.
        add("module1." + name, MemberKind::Whole, [field](JsonWriter& json, Program& p) { json.integer(p.module1.*field); });
    }

    void gameRecord()
    {
        whole("shownHp", &Module1::shownHp);
        whole("trueHp", &Module1::trueHp);
        whole("maxHp", &Module1::maxHp);
        whole("exp", &Module1::exp);
        whole("expNext", &Module1::expNext);
        whole("level", &Module1::level);
        whole("expPending", &Module1::expPending);
        whole("rank", &Module1::rank);
        whole("bossPic", &Module1::bossPic);
        add("module1.crlf", MemberKind::Text, [](JsonWriter& json, Program& p) { json.string(p.module1.crlf); });
        whole("totalPoint", &Module1::totalPoint);
        whole("firing", &Module1::firing);
        whole("lastTick", &Module1::lastTick);
    }

    void battleVariables()
    {
        // These belong to Form1 as the battle controls do, but their names start with "form1", so
        // ofBattle() is false for them and they are written even while the window is closed.
        const auto variable = [this](const char* name, std::int32_t Form1::*field) {
            add(std::string("form1.") + name, MemberKind::Whole,
                [field](JsonWriter& json, Program& p) { json.integer(p.form1.*field); });
        };
        variable("idleTicks", &Form1::idleTicks);
        variable("shotSpeed", &Form1::shotSpeed);
        variable("tickCount", &Form1::tickCount);
        variable("hurtTicks", &Form1::hurtTicks);
        variable("blink", &Form1::blink);
        variable("damage", &Form1::damage);
        variable("damRise", &Form1::damRise);
        variable("enemiesLeft", &Form1::enemiesLeft);
        variable("bossHp", &Form1::bossHp);
        variable("bossDx", &Form1::bossDx);
        variable("bossDy", &Form1::bossDy);
        variable("shotMax", &Form1::shotMax);
    }

    // The places and sizes of a control, relative to the window's client area.
    void place(const std::string& prefix, std::function<const Control&(Program&)> control)
    {
        // The control is looked up again at each write, through the function passed in, so no
        // reference to it is kept in the table.
        add(prefix + ".Left", MemberKind::Float, [control](JsonWriter& json, Program& p) { json.number(control(p).left()); });
        add(prefix + ".Top", MemberKind::Float, [control](JsonWriter& json, Program& p) { json.number(control(p).top()); });
        add(prefix + ".Width", MemberKind::Float,
            [control](JsonWriter& json, Program& p) { json.number(control(p).width()); });
        add(prefix + ".Height", MemberKind::Float,
            [control](JsonWriter& json, Program& p) { json.number(control(p).height()); });
    }

    void picture(const std::string& prefix, std::function<const PictureBox&(Program&)> box)
    {
        add(prefix + ".Picture", MemberKind::Picture, [box](JsonWriter& json, Program& p) {
            const PictureBox& shown = box(p);
            // A box without a picture is written as null, which canonicalValue accepts for this
            // kind as well.
            if (shown.picture()) {
                json.string(shown.picture()->resource);
            } else {
                json.null();
            }
        });
    }

    void bar(const std::string& name, ProgressBar* Form1::*field)
    {
        // The field is itself a pointer, followed only when the value is written; the table can
        // therefore be built before the window has any controls.
        add("battle." + name + ".Max", MemberKind::Float, [field](JsonWriter& json, Program& p) { json.number((p.form1.*field)->max()); });
        add("battle." + name + ".Value", MemberKind::Float,
            [field](JsonWriter& json, Program& p) { json.number((p.form1.*field)->value()); });
    }

    void timer(const std::string& name, Timer* Form1::*field)
    {
        add("battle." + name + ".Enabled", MemberKind::Truth,
            [field](JsonWriter& json, Program& p) { json.boolean((p.form1.*field)->enabled()); });
        add("battle." + name + ".Interval", MemberKind::Whole,
            [field](JsonWriter& json, Program& p) { json.integer((p.form1.*field)->interval()); });
    }

    void battleControls()
    {
        add("battle.Caption", MemberKind::Text, [](JsonWriter& json, Program& p) { json.string(p.form1.caption()); });
        // The return type is spelled out because a lambda would otherwise return a copy, and the
        // std::function would hand on a reference to that temporary.
        place("battle.ANT", [](Program& p) -> const Control& { return *p.form1.ANT; });
        picture("battle.ANT", [](Program& p) -> const PictureBox& { return *p.form1.ANT; });
        for (int i = 0; i < 9; ++i) {
            // The index sits in parentheses with no dot, so TEKI(0) stays one piece of the path
            // and becomes one object with its own Left, Top, Width and Height.
            const std::string name = "battle.TEKI(" + std::to_string(i) + ")";
            place(name, [i](Program& p) -> const Control& { return *p.form1.TEKI(i); });
            // The boss takes its picture at the switch.
            if (i == 8) picture(name, [i](Program& p) -> const PictureBox& { return *p.form1.TEKI(i); });
        }
        for (int j = 0; j < 14; ++j) {
            place("battle.tama(" + std::to_string(j) + ")", [j](Program& p) -> const Control& { return *p.form1.tama(j); });
        }
        place("battle.dam", [](Program& p) -> const Control& { return *p.form1.dam; });
        add("battle.dam.Caption", MemberKind::Text, [](JsonWriter& json, Program& p) { json.string(p.form1.dam->caption()); });
        place("battle.Waku", [](Program& p) -> const Control& { return *p.form1.Waku; });
        add("battle.Waku.Caption", MemberKind::Text,
            [](JsonWriter& json, Program& p) { json.string(p.form1.Waku->caption()); });
        add("battle.HPH.Caption", MemberKind::Text, [](JsonWriter& json, Program& p) { json.string(p.form1.HPH->caption()); });
        bar("LIFE", &Form1::LIFE);
        bar("EXB", &Form1::EXB);
        bar("HIT", &Form1::HIT);
        timer("Timer1", &Form1::Timer1);
        timer("Timer2", &Form1::Timer2);
    }
};

const Table& table()
{
    // Nothing changes the table after it is built, so the pointers from findMember, the span from
    // members() and the views taken in writeStepMembers stay valid.
    static const Table built;
    return built;
}

// --- Reading a check's value ------------------------------------------------------------------

std::string describe(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Whole: return "a whole number";
    case MemberKind::Float: return "a decimal number within the 32-bit float range";
    case MemberKind::Text: return "a string in double quotes";
    case MemberKind::Truth: return "true or false";
    case MemberKind::Picture: return "a picture's name in double quotes or null";
    case MemberKind::Windows: return "a list of window names, as [\"Form3\",\"Form1\"]";
    }
    return "";
}

// A list of JSON strings in brackets, parted by commas, with spaces or tabs anywhere between.
std::optional<std::vector<std::string>> readStringList(std::string_view text)
{
    const auto skipBlanks = [&](std::size_t at) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        return at;
    };
    // The first and last characters must differ, so the text has at least two and end is at least
    // 1. The closing bracket is no blank, so skipBlanks never runs past it.
    if (text.empty() || text.front() != '[' || text.back() != ']') return std::nullopt;
    std::vector<std::string> items;
    std::size_t at = skipBlanks(1);
    const std::size_t end = text.size() - 1;
    if (at == end) return items;
    for (;;) {
        // The search stops short of the closing bracket, while a bracket inside a literal is just
        // part of it. After a trailing comma nothing is left, the length is 0 and the list is
        // refused.
        const std::size_t length = jsonStringLength(text.substr(at, end - at));
        if (length == 0) return std::nullopt;
        std::optional<std::string> item = readJsonString(text.substr(at, length));
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
        at = skipBlanks(at + length);
        if (at == end) return items;
        if (text[at] != ',') return std::nullopt;
        at = skipBlanks(at + 1);
    }
}

}  // namespace

std::string Member::text(Program& program) const
{
    // Must come before write, which would follow the window's control pointers.
    if (ofBattle() && !program.form1.isOpen()) return "null";
    JsonWriter json;
    write(json, program);
    return json.text();
}

std::span<const Member> members() { return table().members; }

const Member* findMember(std::string_view name)
{
    // Names match exactly, case and index included; "battle.TEKI(9).Left" finds nothing.
    for (const Member& member : table().members) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

// The caller must have begun the line's object, and ends it itself: only the objects opened here
// are closed here.
void writeStepMembers(JsonWriter& json, Program& program)
{
    // The objects open around the member being written, outermost first.
    std::vector<std::string_view> open;
    const bool battleOpen = program.form1.isOpen();
    bool battleWritten = false;
    for (const Member& member : table().members) {
        if (member.name == "clock") continue;  // at the head of the line
        if (member.ofBattle() && !battleOpen) {
            if (!battleWritten) {
                // The objects still open, such as form1, are closed first so that "battle" lands
                // at the top level of the line. The flag keeps the key from being written again
                // for each further battle member.
                while (!open.empty()) {
                    json.endObject();
                    open.pop_back();
                }
                json.key("battle").null();
                battleWritten = true;
            }
            continue;
        }
        // Counts the open objects this member shares, leaving out the last piece of its path,
        // which is a key and not an object. From battle.TEKI(0).Height to battle.TEKI(1).Left the
        // count is 1: TEKI(0) is closed, battle stays open and TEKI(1) is begun.
        std::size_t common = 0;
        while (common < open.size() && common + 1 < member.path.size() && open[common] == member.path[common]) ++common;
        while (open.size() > common) {
            json.endObject();
            open.pop_back();
        }
        for (std::size_t i = common; i + 1 < member.path.size(); ++i) {
            json.key(member.path[i]).beginObject();
            open.push_back(member.path[i]);
        }
        json.key(member.path.back());
        member.write(json, program);
    }
    while (!open.empty()) {
        json.endObject();
        open.pop_back();
    }
}

std::string canonicalValue(const Member& member, std::string_view value)
{
    // Comes before the switch, whose cases all refuse a bare null. The quoted "null" is still read
    // as a string.
    if (value == "null" && (member.ofBattle() || member.kind == MemberKind::Picture)) return "null";
    JsonWriter json;
    bool read = false;
    switch (member.kind) {
    case MemberKind::Whole: {
        std::int64_t whole = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), whole);
        // The whole value must be used up, so 12x and 1.5 are refused, as is a number beyond 64
        // bits. Leading zeros vanish in the rewriting: 007 becomes 7.
        read = ec == std::errc() && end == value.data() + value.size();
        if (read) json.integer(whole);
        break;
    }
    case MemberKind::Float:
        if (const std::optional<float> number = readFloat(value)) {
            // Rounding to a float and writing it again gives the step line's digits: a check's 0.1
            // becomes 0.100000001.
            json.number(*number);
            read = true;
        }
        break;
    case MemberKind::Text:
    case MemberKind::Picture:
        if (const std::optional<std::string> text = readJsonString(value)) {
            json.string(*text);
            read = true;
        }
        break;
    case MemberKind::Truth:
        read = value == "true" || value == "false";
        if (read) json.boolean(value == "true");
        break;
    case MemberKind::Windows:
        if (const std::optional<std::vector<std::string>> names = readStringList(value)) {
            json.beginArray();
            // Blanks between the items are dropped, but their order is kept and counts in a
            // comparison.
            for (const std::string& name : *names) json.string(name);
            json.endArray();
            read = true;
        }
        break;
    }
    if (!read) {
        // The wording for a picture already mentions null, so "or null" is added only for the
        // other battle members.
        throw ScriptError("check " + member.name + ": VALUE must be " + describe(member.kind) +
                          (member.ofBattle() && member.kind != MemberKind::Picture ? " or null" : "") + ", not " +
                          quoteForMessage(value));
    }
    return json.text();
}

}  // namespace panyon::replay
