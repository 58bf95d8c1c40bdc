// The typed command accessors: every signature built, packed, parsed back and
// read; refusals of the wrong number, shape and counts; arrays whose counts
// point past the items.

#include "logcapture.h"
#include "zan_cmd.h"
#include "zan_transfer_file.h"

#include <QtTest>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// ---- Wire form, written independently of the record ----

struct Wire
{
    // Entries keep their wire order. A string goes in with its NUL, so an empty string is one byte
    // long and stays distinct from an absent buffer, which puts a bare size of 0 on the wire.
    QList<QByteArray> buffers; // each buffer's bytes; a null array is an absent one (size 0)
    QVector<quint64> long64s;
    QVector<quint32> longs;
    QVector<quint16> shorts;
};

// Builds the bytes a command should pack to, without calling ZAN_Cmd, so both directions can be
// checked against it. Layout: u32 total length, u16 number, u16 mask, then shorts (0x01), longs
// (0x02), 64-bit longs (0x04) and buffers (0x20), each section led by a u16 count. The mask alone
// decides which sections are written, so a bit set over an empty list yields a section with count
// 0. Mask 0x02 with no longs gives 8 + 2 = 10 bytes.
QByteArray encode(uint16_t number, uint16_t mask, const Wire& w)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly); // big-endian
    out << quint32(0) << number << mask;
    if (mask & 0x01) {
        out << quint16(w.shorts.size());
        for (quint16 v : w.shorts)
            out << v;
    }
    if (mask & 0x02) {
        out << quint16(w.longs.size());
        for (quint32 v : w.longs)
            out << v;
    }
    if (mask & 0x04) {
        out << quint16(w.long64s.size());
        for (quint64 v : w.long64s)
            out << v;
    }
    if (mask & 0x20) {
        out << quint16(w.buffers.size());
        for (const QByteArray& buffer : w.buffers) {
            // Each buffer carries its own u32 size, then its raw bytes. Raw writing matters here:
            // streaming the QByteArray itself would add Qt's own length prefix.
            out << quint32(buffer.size());
            out.writeRawData(buffer.constData(), buffer.size());
        }
    }
    // The length is known only once all sections are written, so the four zero bytes at the front
    // are overwritten afterwards, high byte first. It counts itself: a command of 24 bytes in
    // total starts with 00 00 00 18.
    const auto length = quint32(b.size());
    for (int i = 0; i < 4; ++i)
        b[i] = char(length >> (24 - 8 * i));
    return b;
}

// A string as it travels: its characters and the NUL.
QByteArray z(const char* text) { return QByteArray(text, int(std::strlen(text)) + 1); }

// Inputs in heap blocks of exactly their size, so overreads are reported.
uint32_t unpackExact(ZAN_Cmd& cmd, const QByteArray& bytes)
{
    std::unique_ptr<char[]> copy(new char[size_t(bytes.size())]);
    std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
    // Callers compare the answer with the full size of the input, which checks that parsing used
    // up every byte and stopped there.
    return cmd.Unpack(copy.get(), 0, uint32_t(bytes.size()));
}

// Asks the command for its size first and gives Pack a block of exactly that many bytes, so a size
// that is too small shows up as an overrun in a memory checker. If Pack reports a different count,
// a readable text comes back in place of the bytes and the comparison in everySignature fails with
// it.
QByteArray packExact(ZAN_Cmd& cmd)
{
    const uint32_t size = cmd.CalculateBufferSize();
    std::unique_ptr<char[]> out(new char[size]);
    const uint32_t written = cmd.Pack(out.get());
    return written == size ? QByteArray(out.get(), int(size)) : QByteArray("Pack wrote another size");
}

// ---- Out-variables: preset to values no row uses, so a getter that refuses
// can be seen to have written nothing; each shows what it holds as text ----

const QString kUntouched = QStringLiteral("untouched");
// These values mark an out-variable as not written, so no row may expect them as real data: a
// short of 0xEEEE correctly read back would be shown as untouched.
constexpr uint16_t kNo16 = 0xEEEE;
constexpr uint32_t kNo32 = 0xEEEEEEEE;
constexpr uint64_t kNo64 = 0xEEEEEEEEEEEEEEEEull;
// For pointers the address is the marker, not the characters, so a string that happens to say the
// same elsewhere still counts as written. It is a writable array because the getters hand out
// char*, and it has static storage so that it can serve as a template argument.
char gNoText[] = "untouched";
// One element each, since only the address of these arrays is ever compared. Array::show has to
// rule them out before it indexes anything.
uint32_t gNoLongs[1];
uint16_t gNoShorts[1];
char* gNoTexts[1];

// Lower case and without padding, which the expected strings must follow: the short 0x0102 is
// shown as 0x102.
QString hx(quint64 v) { return QStringLiteral("0x") + QString::number(v, 16); }

// A null string and an empty one are kept apart, as null and '', because the two travel
// differently and must come back as what they were.
QString text(const char* s)
{
    return s ? QStringLiteral("'") + QString::fromLatin1(s) + QStringLiteral("'") : QStringLiteral("null");
}

// Shows the size beside the bytes in hex, so content with NULs or without a terminator is compared
// in full: six bytes give 6:0001ff62696e. A null pointer is not read and shows as 0:null when the
// size is 0.
QString bytes(uint32_t size, const char* data)
{
    return QString::number(size) + QStringLiteral(":")
        + (data ? QString::fromLatin1(QByteArray(data, int(size)).toHex()) : QStringLiteral("null"));
}

// Holder for one u16 out-variable. The letter lets plain() spell out a getter's parameter list
// from its types, and show() turns the value into the text that is compared with the row's
// expected outs.
struct W
{
    static constexpr char letter = 'W';
    uint16_t v = kNo16;
    QString show() const { return v == kNo16 ? kUntouched : hx(v); }
};
struct L
{
    static constexpr char letter = 'L';
    uint32_t v = kNo32;
    QString show() const { return v == kNo32 ? kUntouched : hx(v); }
};
struct X
{
    static constexpr char letter = 'X';
    uint64_t v = kNo64;
    QString show() const { return v == kNo64 ? kUntouched : hx(v); }
};
// The test is on the pointer, so null counts as written and shows as null, while a refused getter
// leaves the marker's address in place.
struct S
{
    static constexpr char letter = 'S';
    char* v = gNoText;
    QString show() const { return v == gNoText ? kUntouched : text(v); }
};
template <class T, T* Sentinel>
struct Array
{
    // Count and pointer form one result. A getter has to write both or neither, and show() reports
    // the mixed state under its own name so that it matches no expected text.
    uint16_t n = kNo16;
    T* p = Sentinel;
    QString show() const
    {
        // This check has to come before the loop: with a count written but the pointer still at
        // the one-element marker, indexing would run past it. When both were written and the count
        // is 0, the pointer is never dereferenced, so an empty array may come back as null and
        // still shows as [].
        if (p == Sentinel || n == kNo16)
            return p == Sentinel && n == kNo16 ? kUntouched : QStringLiteral("half written");
        QStringList items;
        for (uint16_t i = 0; i < n; ++i)
            items << item(p[i]);
        return QStringLiteral("[") + items.join(QLatin1Char(',')) + QStringLiteral("]");
    }
    // The overload follows from the element type, so numbers print as hex and strings go through
    // text(), which keeps a null entry visible inside the list.
    static QString item(uint32_t v) { return hx(v); }
    static QString item(uint16_t v) { return hx(v); }
    static QString item(const char* s) { return text(s); }
};
using AL = Array<uint32_t, gNoLongs>;
using AW = Array<uint16_t, gNoShorts>;
using AS = Array<char*, gNoTexts>;
struct B
{
    uint32_t size = kNo32;
    char* data = gNoText;
    QString show() const
    {
        // Same rule as for arrays: size and data are written together or not at all. The bytes are
        // read only after both are known to have been set.
        if (data == gNoText || size == kNo32)
            return data == gNoText && size == kNo32 ? kUntouched : QStringLiteral("half written");
        return bytes(size, data);
    }
};
// A bool has no spare value, so it is kept in a byte that starts as neither.
struct Flag
{
    uint8_t byte = 0xEE;
    // The getter writes through this pointer as a bool, but show() reads the byte back as an
    // integer, because reading a bool that holds 0xEE would not be valid C++.
    bool* out() { return reinterpret_cast<bool*>(&byte); }
    QString show() const { return byte == 0xEE ? kUntouched : byte ? QStringLiteral("true") : QStringLiteral("false"); }
};

// The fold over the comma operator appends from left to right, so the order of the arguments here
// is the order the row's expected outs must have.
template <class... T>
void show(QStringList* o, const T&... outs)
{
    (o->append(outs.show()), ...);
}

// ---- The rows: one per signature, and more where an empty array changes the shape ----

using Setter = std::function<bool(ZAN_Cmd&, uint16_t)>;
using Getter = std::function<bool(ZAN_Cmd&, uint16_t, QStringList*)>;

struct Needs
{
    // A value above zero makes requiredCounts build a command with one item fewer and expect a
    // refusal. Zero only means that no such row is generated: 3LAL has 0 for longs, yet
    // arrayCountsWithinItems expects it to refuse two of them.
    int buffers, longs, shorts; // counts below which the getter refuses
};

// One row drives several tests: everySignature and requiredCounts walk the rows by index, while
// wrongSignature and arrayCountsWithinItems pick them by name. The name therefore has to be
// unique, and set, wire, outs, mask and tail must all describe the same command.
struct SigCase
{
    QByteArray name;
    QByteArray signature; // the getter a row reads with
    // The literal messages in wrongSignature and arrayCountsWithinItems contain 215, so they rely
    // on this default. Commands whose setter fixes its own number override it in buildCases.
    uint16_t number = 0x215;
    uint16_t mask = 0;
    Needs needs{0, 0, 0};
    // The signature as the mismatch message prints it. It need not equal the name: the row SASALW
    // expects SASAL2W here, and the text must follow the message.
    QString tag;
    QString tail; // the mismatch message's tail with this command's counts
    Wire wire;
    Setter set;
    Getter get;
    QStringList outs;
    // May be empty, in which case everySignature skips the step that damages the shape.
    std::function<void(ZAN_Cmd&)> breakShape;   // turns the command into one the getter refuses
    // Left empty in rows built by arrayCase, which makes everySignature skip the spelling check
    // for them.
    QByteArray letters, setLetters, getLetters; // plain signatures: the name spelt out, and the declared parameters
};

// Adds a kind that none of the signatures names while all items of the command stay in place. A
// getter must therefore refuse a surplus kind and not only look for the ones it needs.
void addFloat(ZAN_Cmd& cmd)
{
    const float f = 1;
    cmd.SetFloats(1, &f);
}
// Setting zero items removes the kind. It is used for rows whose getter accepts a missing longs
// section as an empty array, so that taking away the longs would not damage the shape but taking
// away the shorts does.
void dropShorts(ZAN_Cmd& cmd) { cmd.SetShorts(0, nullptr); }
void dropLongs(ZAN_Cmd& cmd) { cmd.SetLongs(0, nullptr); }

// Expands the counts in a signature: 2SX3L2W becomes SSXLLLWW. A digit replaces the previous one
// and is not joined to it, so counts go up to 9 only, and after each letter the repeat falls back
// to 1.
QByteArray spelt(const QByteArray& signature)
{
    QByteArray out;
    int repeat = 1;
    for (char c : signature) {
        if (c >= '0' && c <= '9') {
            repeat = c - '0';
            continue;
        }
        out += QByteArray(repeat, c);
        repeat = 1;
    }
    return out;
}

// Declared without a body so that a setter parameter of some other type stops the build instead of
// getting a made-up value.
template <class T>
struct Plain;
template <>
struct Plain<const char*>
{
    static constexpr char letter = 'S';
    static const char* value(int i)
    {
        // The index is the running number of the string within its signature, so three entries
        // cover at most three strings; a signature with four needs another entry. The empty string
        // in the middle checks that it travels as a lone NUL and is not turned into null.
        static const char* const texts[] = {"alpha", "", "gamma ray, third"};
        return texts[i];
    }
    static void put(Wire& w, const char* v) { w.buffers << z(v); }
    static QString show(const char* v) { return text(v); }
};
template <>
struct Plain<uint64_t>
{
    static constexpr char letter = 'X';
    // All eight bytes differ and the top bit is set, so a cut to 32 bits, swapped halves or a
    // wrong byte order would change the value read back.
    static uint64_t value(int i) { return 0xF0E1D2C3B4A59687ull + uint64_t(i); }
    static void put(Wire& w, uint64_t v) { w.long64s << v; }
    static QString show(uint64_t v) { return hx(v); }
};
template <>
struct Plain<uint32_t>
{
    static constexpr char letter = 'L';
    // Gives 0x80000001, 0x81010102, 0x82020203 and so on: distinct, so two swapped parameters are
    // noticed, and with the top bit set, so a stray sign extension is noticed too.
    static uint32_t value(int i) { return 0x80000001u + uint32_t(i) * 0x01010101u; }
    static void put(Wire& w, uint32_t v) { w.longs << v; }
    static QString show(uint32_t v) { return hx(v); }
};
template <>
struct Plain<uint16_t>
{
    static constexpr char letter = 'W';
    // Runs 0x8001, 0x8102, 0x8203. The two bytes of each value differ, so a byte swap shows, and
    // none of them equals the untouched marker.
    static uint16_t value(int i) { return uint16_t(0x8001 + i * 0x0101); }
    static void put(Wire& w, uint16_t v) { w.shorts << v; }
    static QString show(uint16_t v) { return hx(v); }
};

// Maps a getter's parameter type to the holder that receives it. With no general definition, a
// getter with an unexpected parameter type fails to compile.
template <class P>
struct OutFor;
template <>
struct OutFor<uint16_t*>
{
    using type = W;
};
template <>
struct OutFor<uint32_t*>
{
    using type = L;
};
template <>
struct OutFor<uint64_t*>
{
    using type = X;
};
template <>
struct OutFor<char**>
{
    using type = S;
};

// A plain signature's row: distinct values for every parameter, items of each
// kind expected on the wire in the order their letters stand.
template <class... In, class... Out>
SigCase plain(const char* name, uint16_t mask, Needs needs, const char* tag, const char* tail,
    bool (ZAN_Cmd::*setter)(uint16_t, In...), bool (ZAN_Cmd::*getter)(uint16_t, Out...))
{
    // In and Out are deduced from the two member pointers, leaving out the leading command number.
    // Everything else in the row follows from those types, so the caller supplies only the name,
    // the mask, the needs and the message parts.
    SigCase c;
    c.name = c.signature = name;
    c.mask = mask;
    c.needs = needs;
    c.tag = QString::fromLatin1(tag);
    c.tail = QString::fromLatin1(tail);
    c.letters = spelt(name);
    // One letter per declared parameter, closed by a NUL so the array can be assigned as a string.
    // SL2W gives SLWW for setter and getter alike, and everySignature compares both with the
    // spelt-out name, which catches a parameter declared in another order.
    const char setLetters[] = {Plain<In>::letter..., '\0'};
    const char getLetters[] = {OutFor<Out>::type::letter..., '\0'};
    c.setLetters = setLetters;
    c.getLetters = getLetters;

    // Shared ownership keeps the values alive inside the setter closure after this function
    // returns, and copies of the row go on sharing them. The strings point at static literals, so
    // copying the pointers is enough.
    auto values = std::make_shared<std::tuple<In...>>();
    // Counts the parameters seen so far for each letter; a new letter starts at 0. For 2S2L this
    // hands out strings 0 and 1, then longs 0 and 1. The comma fold runs from left to right, so
    // the numbering follows the parameter order.
    std::map<char, int> used;
    std::apply(
        [&](auto&... v) {
            ((v = Plain<std::decay_t<decltype(v)>>::value(used[Plain<std::decay_t<decltype(v)>>::letter]++)), ...);
        },
        *values);
    // Each value joins the list of its own kind. The order between kinds is lost here on purpose,
    // as encode writes the sections in a fixed order whatever the signature says.
    std::apply([&](const auto&... v) { (Plain<std::decay_t<decltype(v)>>::put(c.wire, v), ...); }, *values);
    std::apply([&](const auto&... v) { (c.outs.append(Plain<std::decay_t<decltype(v)>>::show(v)), ...); }, *values);

    c.set = [values, setter](ZAN_Cmd& cmd, uint16_t number) {
        return std::apply([&](auto... v) { return (cmd.*setter)(number, v...); }, *values);
    };
    // Fresh holders are made for each call, so every read starts from the untouched markers. They
    // are shown even when the getter answers false, which is how a test can see that a refusal
    // wrote nothing.
    c.get = [getter](ZAN_Cmd& cmd, uint16_t number, QStringList* o) {
        std::tuple<typename OutFor<Out>::type...> outs;
        const bool ok = std::apply([&](auto&... v) { return (cmd.*getter)(number, &v.v...); }, outs);
        std::apply([&](const auto&... v) { show(o, v...); }, outs);
        return ok;
    };
    // Plain rows are damaged by a surplus kind, so their item counts still meet the needs and only
    // the mask gives the getter a reason to refuse.
    c.breakShape = addFloat;
    return c;
}

// The last item has its top bit set. Three items here against two in kTwoLongs let rows with two
// arrays show which count belongs to which array.
const uint32_t kThreeLongs[] = {0x11111111, 0x22222222, 0x80000003};
const uint32_t kTwoLongs[] = {0xB1, 0xB2};
const uint16_t kTwoShorts[] = {0x0102, 0xFFFE};
// The null in the middle must keep its place in the list: it travels as a buffer of size 0 and has
// to read back as null without shifting the string behind it.
const char* const kTexts[] = {"north", nullptr, "south-east"};
// Starts with a NUL and has no terminator, so any step that treated it as a string would lose all
// of it. Its length of 6 is passed along explicitly wherever it is used.
const char kBlob[] = {'\0', '\x01', '\xFF', 'b', 'i', 'n'};
const QString kThree = QStringLiteral("[0x11111111,0x22222222,0x80000003]");
const QString kTwo = QStringLiteral("[0xb1,0xb2]");
const QString kTextList = QStringLiteral("['north',null,'south-east']");
const QString kBlobShown = QStringLiteral("6:0001ff62696e");
const QList<QByteArray> kTextsOnWire{z("north"), QByteArray(), z("south-east")};
const QByteArray kBlobOnWire(kBlob, 6);

// Returns 0xC00 to 0xC0B by value. Rows that pass data() of the result rely on the temporary
// living to the end of the setter call; the command is packed after that, so these rows also
// require the setter to have taken the items over.
std::vector<uint32_t> twelveLongs()
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 12; ++i)
        v.push_back(0xC00 + i);
    return v;
}

SigCase arrayCase(const char* name, const char* signature, uint16_t mask, Needs needs, const char* tag,
    const char* tail, Wire wire, Setter set, Getter get, QStringList outs, std::function<void(ZAN_Cmd&)> breakShape)
{
    // Nothing is derived from types here, so the caller has to spell out the wire items and the
    // expected outs by hand. The number keeps its default and the letter fields stay empty.
    SigCase c;
    c.name = name;
    c.signature = signature;
    c.mask = mask;
    c.needs = needs;
    c.tag = QString::fromLatin1(tag);
    c.tail = QString::fromLatin1(tail);
    c.wire = std::move(wire);
    c.set = std::move(set);
    c.get = std::move(get);
    c.outs = std::move(outs);
    c.breakShape = std::move(breakShape);
    return c;
}

// The parameters follow the fields of Wire, not the order of the sections on the wire: buffers
// come first here and last in the packed bytes.
Wire wireOf(QList<QByteArray> buffers, QVector<quint64> long64s, QVector<quint32> longs, QVector<quint16> shorts)
{
    return Wire{std::move(buffers), std::move(long64s), std::move(longs), std::move(shorts)};
}

// ---- Getters of the array, sized-buffer and file signatures ----

bool getAL(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    // The pattern of all these getters: preset the holders, call, show them in parameter order and
    // pass the answer on unchanged. Showing happens before the answer is looked at, so a refused
    // call is reported in the same form as a good one.
    AL a;
    const bool ok = c.GetCommand_AL(n, &a.n, &a.p);
    show(o, a);
    return ok;
}
bool get3LAL(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    L l1, l2, l3;
    AL a;
    // The array is whatever follows the three single longs. With six longs held, its count comes
    // back as 3 and it starts at the fourth.
    const bool ok = c.GetCommand_3LAL(n, &l1.v, &l2.v, &l3.v, &a.n, &a.p);
    show(o, l1, l2, l3, a);
    return ok;
}
bool getLALW(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    L l;
    AL a;
    W w;
    const bool ok = c.GetCommand_LALW(n, &l.v, &a.n, &a.p, &w.v);
    show(o, l, a, w);
    return ok;
}
bool getALW(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    AL a;
    W w;
    const bool ok = c.GetCommand_ALW(n, &a.n, &a.p, &w.v);
    show(o, a, w);
    return ok;
}
bool getAL2W(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    AL a;
    W w1, w2;
    const bool ok = c.GetCommand_AL2W(n, &a.n, &a.p, &w1.v, &w2.v);
    show(o, a, w1, w2);
    return ok;
}
bool getAL2WAW(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    AL a;
    W w1, w2;
    AW b;
    // Two arrays of different kinds: the first is made of all the longs, the second of the shorts
    // left after the two single ones.
    const bool ok = c.GetCommand_AL2WAW(n, &a.n, &a.p, &w1.v, &w2.v, &b.n, &b.p);
    show(o, a, w1, w2, b);
    return ok;
}
bool getSAS2L(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    S s;
    AS a;
    L l1, l2;
    const bool ok = c.GetCommand_SAS2L(n, &s.v, &a.n, &a.p, &l1.v, &l2.v);
    show(o, s, a, l1, l2);
    return ok;
}
bool getSASALW(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    S s;
    AS a;
    AL b;
    W w;
    const bool ok = c.GetCommand_SASALW(n, &s.v, &a.n, &a.p, &b.n, &b.p, &w.v);
    show(o, s, a, b, w);
    return ok;
}
bool get2SASAL3W(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    S s1, s2;
    AS a;
    AL b;
    W w1, w2, w3;
    const bool ok = c.GetCommand_2SASAL3W(n, &s1.v, &s2.v, &a.n, &a.p, &b.n, &b.p, &w1.v, &w2.v, &w3.v);
    show(o, s1, s2, a, b, w1, w2, w3);
    return ok;
}
bool get3SAS2AL5W(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    S s1, s2, s3;
    AS a;
    AL b1, b2;
    W w1, w2, w3, w4, w5;
    const bool ok = c.GetCommand_3SAS2AL5W(
        n, &s1.v, &s2.v, &s3.v, &a.n, &a.p, &b1.n, &b1.p, &b2.n, &b2.p, &w1.v, &w2.v, &w3.v, &w4.v, &w5.v);
    // The two long counts are also shown as items of their own, because in this signature they
    // travel as shorts instead of being derived. That makes 13 entries in a row's outs. After a
    // refusal the copies still hold the marker and show as untouched.
    W m1{b1.n}, m2{b2.n};
    show(o, s1, s2, s3, a, m1, b1, m2, b2, w1, w2, w3, w4, w5);
    return ok;
}
bool getASL2AL(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    AS a;
    L l;
    AL b1, b2;
    const bool ok = c.GetCommand_ASL2AL(n, &a.n, &a.p, &l.v, &b1.n, &b1.p, &b2.n, &b2.p);
    // As for 3SAS2AL5W, each carried count stands before its array in the outs, which gives six
    // entries: the strings, the long, then count and array twice.
    W m1{b1.n}, m2{b2.n};
    show(o, a, l, m1, b1, m2, b2);
    return ok;
}
bool getB2LW(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    B b;
    L l1, l2;
    W w;
    const bool ok = c.GetCommand_B2LW(n, &b.size, &b.data, &l1.v, &l2.v, &w.v);
    show(o, b, l1, l2, w);
    return ok;
}
bool getBAL2W(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    B b;
    AL a;
    W w1, w2;
    const bool ok = c.GetCommand_BAL2W(n, &b.size, &b.data, &a.n, &a.p, &w1.v, &w2.v);
    show(o, b, a, w1, w2);
    return ok;
}
bool getBAL3W(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    B b;
    AL a;
    W w1, w2, w3;
    const bool ok = c.GetCommand_BAL3W(n, &b.size, &b.data, &a.n, &a.p, &w1.v, &w2.v, &w3.v);
    show(o, b, a, w1, w2, w3);
    return ok;
}
bool getBS3L(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    S s;
    B b;
    L l1, l2, l3;
    // Mind the argument order: the string comes first and the data pointer precedes its size,
    // while the other sized-buffer getters used here take size, then data.
    const bool ok = c.GetCommand_BS3L(n, &s.v, &b.data, &b.size, &l1.v, &l2.v, &l3.v);
    show(o, s, b, l1, l2, l3);
    return ok;
}
bool getBS3L4W(ZAN_Cmd& c, uint16_t n, QStringList* o)
{
    S s;
    B b;
    L l1, l2, l3;
    W w1, w2, w3, w4;
    const bool ok = c.GetCommand_BS3L4W(n, &s.v, &b.data, &b.size, &l1.v, &l2.v, &l3.v, &w1.v, &w2.v, &w3.v, &w4.v);
    show(o, s, b, l1, l2, l3, w1, w2, w3, w4);
    return ok;
}
bool getReceiveFilePiece(ZAN_Cmd& c, uint16_t, QStringList* o)
{
    _Transfer_File file;
    // The result is one record instead of separate pointers, so every field gets its own marker.
    // publicName is a character array inside the record, so here the text is compared and not an
    // address. The number parameter goes unused, as the record's getter takes none.
    std::strcpy(file.publicName, "untouched");
    file.compressedData = reinterpret_cast<uint8_t*>(gNoText);
    file.compressedLength = kNo64;
    file.modificationTime = int64_t(kNo64);
    file.size = kNo32;
    file.position = kNo32;
    file.pieceLength = kNo64;
    file.flags = 0xEE;
    const bool ok = c.GetCommandReceiveFilePiece(&file);
    // An untouched data pointer is recognised by its address before any byte is read, so the
    // preset length is not used to read memory. The outs get seven entries: name, data with its
    // length, time, size, position, piece length and flags.
    const auto* data = reinterpret_cast<const char*>(file.compressedData);
    *o << (QByteArray(file.publicName) == "untouched" ? kUntouched : text(file.publicName))
       << (data == gNoText ? kUntouched : bytes(uint32_t(file.compressedLength), data))
       << X{uint64_t(file.modificationTime)}.show() << L{file.size}.show() << L{file.position}.show()
       << X{file.pieceLength}.show() << (file.flags == 0xEE ? kUntouched : hx(file.flags));
    return ok;
}
bool getFileTransferDenied(ZAN_Cmd& c, uint16_t, QStringList* o)
{
    S s;
    Flag sending;
    const bool ok = c.GetCommandFileTransferDenied(&s.v, sending.out());
    show(o, s, sending);
    return ok;
}

_Transfer_File pieceToSend()
{
    // Shared by the row that is packed and read back and by the tests that spoil one field of it.
    // The time needs more than 32 bits, so it has to go out as a 64-bit item, and the data length
    // is not among the longs because it travels as the size of the second buffer.
    _Transfer_File file;
    std::strcpy(file.publicName, "cards/deck.png");
    // The cast is there only because the field is not const. The bytes belong to a constant, so
    // nothing may write through this pointer.
    file.compressedData = reinterpret_cast<uint8_t*>(const_cast<char*>(kBlob));
    file.compressedLength = sizeof kBlob;
    file.modificationTime = 0x7FFFFFFF00000001;
    file.size = 123456;
    file.position = 32568;
    file.pieceLength = 32568;
    file.flags = 2;
    return file;
}

std::vector<SigCase> buildCases()
{
    // Masks add up the kinds: shorts 0x01, longs 0x02, 64-bit longs 0x04, buffers 0x20, so SXLW is
    // 0x27. In the plain rows a kind that occurs once has a need of 0 and a kind that occurs
    // several times has its full count: 2S3LW needs {2, 3, 0}.
    std::vector<SigCase> rows;
    rows.push_back(plain("L", 0x02, {0, 0, 0}, "L", "NumLongs=1\n", &ZAN_Cmd::SetCommand_L, &ZAN_Cmd::GetCommand_L));
    // The newline before the comma is part of the expected message, which is compared as a whole.
    rows.push_back(plain(
        "LW", 0x03, {0, 0, 0}, "LW", "NumLongs=1\n, NumShorts=1\n", &ZAN_Cmd::SetCommand_LW, &ZAN_Cmd::GetCommand_LW));
    rows.push_back(
        plain("2L", 0x02, {0, 2, 0}, "2L", "NumLongs=2\n", &ZAN_Cmd::SetCommand_2L, &ZAN_Cmd::GetCommand_2L));
    rows.push_back(
        plain("3L", 0x02, {0, 3, 0}, "3L", "NumLongs=3\n", &ZAN_Cmd::SetCommand_3L, &ZAN_Cmd::GetCommand_3L));
    rows.push_back(
        plain("5L", 0x02, {0, 5, 0}, "5L", "NumLongs=5\n", &ZAN_Cmd::SetCommand_5L, &ZAN_Cmd::GetCommand_5L));
    rows.push_back(
        plain("8L", 0x02, {0, 8, 0}, "8L", "NumLongs=8\n", &ZAN_Cmd::SetCommand_8L, &ZAN_Cmd::GetCommand_8L));
    // The pair of shorts is required, the single long is not: a lone item that is missing reads as
    // 0, which missingItemsAnswerZeroWithMessage covers.
    rows.push_back(plain("L2W", 0x03, {0, 0, 2}, "L2W", "NumLongs=1, NumShorts=2\n", &ZAN_Cmd::SetCommand_L2W,
        &ZAN_Cmd::GetCommand_L2W));
    rows.push_back(plain("L3W", 0x03, {0, 0, 3}, "L3W", "NumLongs=1, NumShorts=3\n", &ZAN_Cmd::SetCommand_L3W,
        &ZAN_Cmd::GetCommand_L3W));
    rows.push_back(plain("2LW", 0x03, {0, 2, 0}, "2LW", "NumLongs=2, NumShorts=1\n", &ZAN_Cmd::SetCommand_2LW,
        &ZAN_Cmd::GetCommand_2LW));
    rows.push_back(plain(
        "XL", 0x06, {0, 0, 0}, "XL", "NumLong64s=1, NumLongs=1\n", &ZAN_Cmd::SetCommand_XL, &ZAN_Cmd::GetCommand_XL));
    rows.push_back(plain("S", 0x20, {0, 0, 0}, "S", "NumBufs=1\n", &ZAN_Cmd::SetCommand_S, &ZAN_Cmd::GetCommand_S));
    rows.push_back(plain(
        "SW", 0x21, {0, 0, 0}, "SW", "NumBufs=1, NumShorts=1\n", &ZAN_Cmd::SetCommand_SW, &ZAN_Cmd::GetCommand_SW));
    rows.push_back(plain(
        "SL", 0x22, {0, 0, 0}, "SL", "NumBufs=1, NumLongs=1\n", &ZAN_Cmd::SetCommand_SL, &ZAN_Cmd::GetCommand_SL));
    rows.push_back(plain("SLW", 0x23, {0, 0, 0}, "SLW", "NumBufs=1, NumLongs=1, NumShorts=1\n",
        &ZAN_Cmd::SetCommand_SLW, &ZAN_Cmd::GetCommand_SLW));
    rows.push_back(plain("SL2W", 0x23, {0, 0, 2}, "SL2W", "NumBufs=1, NumLongs=1, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_SL2W, &ZAN_Cmd::GetCommand_SL2W));
    rows.push_back(plain("SL3W", 0x23, {0, 0, 3}, "SL3W", "NumBufs=1, NumLongs=1, NumShorts=3\n",
        &ZAN_Cmd::SetCommand_SL3W, &ZAN_Cmd::GetCommand_SL3W));
    rows.push_back(plain(
        "S2L", 0x22, {0, 2, 0}, "S2L", "NumBufs=1, NumLongs=2\n", &ZAN_Cmd::SetCommand_S2L, &ZAN_Cmd::GetCommand_S2L));
    rows.push_back(plain("S2LW", 0x23, {0, 2, 0}, "S2LW", "NumBufs=1, NumLongs=2, NumShorts=1\n",
        &ZAN_Cmd::SetCommand_S2LW, &ZAN_Cmd::GetCommand_S2LW));
    rows.push_back(plain("S2L3W", 0x23, {0, 2, 3}, "S2L3W", "NumBufs=1, NumLongs=2, NumShorts=3\n",
        &ZAN_Cmd::SetCommand_S2L3W, &ZAN_Cmd::GetCommand_S2L3W));
    rows.push_back(plain(
        "S3L", 0x22, {0, 3, 0}, "S3L", "NumBufs=1, NumLongs=3\n", &ZAN_Cmd::SetCommand_S3L, &ZAN_Cmd::GetCommand_S3L));
    rows.push_back(plain("S3L2W", 0x23, {0, 3, 2}, "S3L2W", "NumBufs=1, NumLongs=3, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_S3L2W, &ZAN_Cmd::GetCommand_S3L2W));
    rows.push_back(plain("S3L3W", 0x23, {0, 3, 3}, "S3L3W", "NumBufs=1, NumLongs=3, NumShorts=3\n",
        &ZAN_Cmd::SetCommand_S3L3W, &ZAN_Cmd::GetCommand_S3L3W));
    rows.push_back(plain("S6LW", 0x23, {0, 6, 0}, "S6LW", "NumBufs=1, NumLongs=6, NumShorts=1\n",
        &ZAN_Cmd::SetCommand_S6LW, &ZAN_Cmd::GetCommand_S6LW));
    rows.push_back(plain(
        "SX", 0x24, {0, 0, 0}, "SX", "NumBufs=1, NumLong64s=1\n", &ZAN_Cmd::SetCommand_SX, &ZAN_Cmd::GetCommand_SX));
    rows.push_back(plain("SXL", 0x26, {0, 0, 0}, "SXL", "NumBufs=1, NumLong64s=1, NumLongs=1\n",
        &ZAN_Cmd::SetCommand_SXL, &ZAN_Cmd::GetCommand_SXL));
    rows.push_back(plain("SXLW", 0x27, {0, 0, 0}, "SXLW", "NumBufs=1, NumLong64s=1, NumLongs=1, NumShorts=1\n",
        &ZAN_Cmd::SetCommand_SXLW, &ZAN_Cmd::GetCommand_SXLW));
    rows.push_back(plain("2S", 0x20, {2, 0, 0}, "2S", "NumBufs=2\n", &ZAN_Cmd::SetCommand_2S, &ZAN_Cmd::GetCommand_2S));
    // The tail lists only the counts that this getter's message prints, so the shorts do not
    // appear although the mask has their bit. Several rows below are like this, and a tail cannot
    // be worked out from the signature.
    rows.push_back(
        plain("2SW", 0x21, {2, 0, 0}, "2SW", "NumBufs=2\n", &ZAN_Cmd::SetCommand_2SW, &ZAN_Cmd::GetCommand_2SW));
    rows.push_back(plain(
        "2SL", 0x22, {2, 0, 0}, "2SL", "NumBufs=2, NumLongs=1\n", &ZAN_Cmd::SetCommand_2SL, &ZAN_Cmd::GetCommand_2SL));
    rows.push_back(plain("2SLW", 0x23, {2, 0, 0}, "2SLW", "NumBufs=2, NumLongs=1\n", &ZAN_Cmd::SetCommand_2SLW,
        &ZAN_Cmd::GetCommand_2SLW));
    rows.push_back(plain("2SL2W", 0x23, {2, 0, 2}, "2SL2W", "NumBufs=2, NumShorts=2\n", &ZAN_Cmd::SetCommand_2SL2W,
        &ZAN_Cmd::GetCommand_2SL2W));
    rows.push_back(plain("2SL3W", 0x23, {2, 0, 3}, "2SL3W", "NumBufs=2, NumShorts=3\n", &ZAN_Cmd::SetCommand_2SL3W,
        &ZAN_Cmd::GetCommand_2SL3W));
    rows.push_back(plain(
        "3SL", 0x22, {3, 0, 0}, "3SL", "NumBufs=3, NumLongs=1\n", &ZAN_Cmd::SetCommand_3SL, &ZAN_Cmd::GetCommand_3SL));
    rows.push_back(plain("3S2L", 0x22, {3, 2, 0}, "3S2L", "NumBufs=3, NumLongs=2\n", &ZAN_Cmd::SetCommand_3S2L,
        &ZAN_Cmd::GetCommand_3S2L));
    rows.push_back(plain("2S2L", 0x22, {2, 2, 0}, "2S2L", "NumBufs=2, NumLongs=2\n", &ZAN_Cmd::SetCommand_2S2L,
        &ZAN_Cmd::GetCommand_2S2L));
    rows.push_back(plain("2S2L2W", 0x23, {2, 2, 2}, "2S2L2W", "NumBufs=2, NumLongs=2, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_2S2L2W, &ZAN_Cmd::GetCommand_2S2L2W));
    rows.push_back(plain("2S3L", 0x22, {2, 3, 0}, "2S3L", "NumBufs=2, NumLongs=3\n", &ZAN_Cmd::SetCommand_2S3L,
        &ZAN_Cmd::GetCommand_2S3L));
    rows.push_back(plain("2S3LW", 0x23, {2, 3, 0}, "2S3LW", "NumBufs=2, NumLongs=3, NumShorts=1\n",
        &ZAN_Cmd::SetCommand_2S3LW, &ZAN_Cmd::GetCommand_2S3LW));
    rows.push_back(plain("2S3L2W", 0x23, {2, 3, 2}, "2S3L2W", "NumBufs=2, NumLongs=3, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_2S3L2W, &ZAN_Cmd::GetCommand_2S3L2W));
    rows.push_back(plain("2S3L3W", 0x23, {2, 3, 3}, "2S3L3W", "NumBufs=2, NumLongs=3, NumShorts=3\n",
        &ZAN_Cmd::SetCommand_2S3L3W, &ZAN_Cmd::GetCommand_2S3L3W));
    rows.push_back(plain("2S4L", 0x22, {2, 4, 0}, "2S4L", "NumBufs=2, NumLongs=4\n", &ZAN_Cmd::SetCommand_2S4L,
        &ZAN_Cmd::GetCommand_2S4L));
    rows.push_back(plain("2SXL", 0x26, {2, 0, 0}, "2SXL", "NumBufs=2, NumLong64s=1, NumLongs=1\n",
        &ZAN_Cmd::SetCommand_2SXL, &ZAN_Cmd::GetCommand_2SXL));
    rows.push_back(plain("2SXLW", 0x27, {2, 0, 0}, "2SXLW", "NumBufs=2, NumLong64s=1, NumLongs=1\n",
        &ZAN_Cmd::SetCommand_2SXLW, &ZAN_Cmd::GetCommand_2SXLW));
    rows.push_back(plain("2SX2L", 0x26, {2, 2, 0}, "2SX2L", "NumBufs=2, NumLongs=2\n", &ZAN_Cmd::SetCommand_2SX2L,
        &ZAN_Cmd::GetCommand_2SX2L));
    rows.push_back(plain("2SX2LW", 0x27, {2, 2, 0}, "2SX2LW", "NumBufs=2, NumLongs=2, NumShorts=1\n",
        &ZAN_Cmd::SetCommand_2SX2LW, &ZAN_Cmd::GetCommand_2SX2LW));
    // The tag is shorter than the name, which is why the two are passed separately.
    rows.push_back(plain("2SXL2W", 0x27, {2, 0, 2}, "2SXL", "NumBufs=2, NumLong64s=1, NumLongs=1, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_2SXL2W, &ZAN_Cmd::GetCommand_2SXL2W));
    rows.push_back(plain("2SX2L2W", 0x27, {2, 2, 2}, "2SX2L2W", "NumBufs=2, NumLongs=2, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_2SX2L2W, &ZAN_Cmd::GetCommand_2SX2L2W));
    rows.push_back(plain("2SX3L2W", 0x27, {2, 3, 2}, "2SX3L2W", "NumBufs=2, NumLongs=3, NumShorts=2\n",
        &ZAN_Cmd::SetCommand_2SX3L2W, &ZAN_Cmd::GetCommand_2SX3L2W));
    rows.push_back(plain("3S3L3W", 0x23, {3, 3, 3}, "3S3L3W", "NumBufs=3, NumLongs=3, NumShorts=3\n",
        &ZAN_Cmd::SetCommand_3S3L3W, &ZAN_Cmd::GetCommand_3S3L3W));
    // The 64-bit value stands last among the parameters, yet on the wire its section follows the
    // longs as in every other signature. Only the letters check tells this apart from an order
    // with X in front of L.
    rows.push_back(plain("2S3LX", 0x26, {2, 3, 0}, "2S3LX", "NumBufs=2, NumLongs=3\n", &ZAN_Cmd::SetCommand_2S3LX,
        &ZAN_Cmd::GetCommand_2S3LX));
    rows.push_back(plain("3S3L", 0x22, {3, 3, 0}, "3S3L", "NumBufs=3, NumLongs=3\n", &ZAN_Cmd::SetCommand_3S3L,
        &ZAN_Cmd::GetCommand_3S3L));
    rows.push_back(plain("3S2LX", 0x26, {3, 2, 0}, "3S2LX", "NumBufs=3, NumLongs=2\n", &ZAN_Cmd::SetCommand_3S2LX,
        &ZAN_Cmd::GetCommand_3S2LX));
    // No step to damage the shape: dropping the longs would merely give the command of the next
    // row, which this getter accepts as an empty array.
    rows.push_back(arrayCase(
        "AL", "AL", 0x02, {0, 0, 0}, "AL", "NumLongs=3\n", wireOf({}, {}, {0x11111111, 0x22222222, 0x80000003}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL(n, 3, kThreeLongs); }, getAL, {kThree}, nullptr));
    // With count 0 the longs section disappears altogether, so the mask is 0 and the packed
    // command is the bare 8-byte header. A non-null pointer beside the zero count makes no
    // difference.
    rows.push_back(arrayCase(
        "AL empty", "AL", 0x00, {0, 0, 0}, "AL", "NumLongs=0\n", wireOf({}, {}, {}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL(n, 0, kThreeLongs); }, getAL, {"[]"}, nullptr));
    rows.push_back(arrayCase(
        "AL on the heap", "AL", 0x02, {0, 0, 0}, "AL", "NumLongs=12\n",
        wireOf({}, {}, {0xC00, 0xC01, 0xC02, 0xC03, 0xC04, 0xC05, 0xC06, 0xC07, 0xC08, 0xC09, 0xC0A, 0xC0B}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL(n, 12, twelveLongs().data()); }, getAL,
        {"[0xc00,0xc01,0xc02,0xc03,0xc04,0xc05,0xc06,0xc07,0xc08,0xc09,0xc0a,0xc0b]"}, nullptr));
    rows.push_back(arrayCase(
        "3LAL", "3LAL", 0x02, {0, 0, 0}, "3LAL", "NumLongs=6\n",
        wireOf({}, {}, {0xA1, 0xA2, 0xA3, 0x11111111, 0x22222222, 0x80000003}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_3LAL(n, 0xA1, 0xA2, 0xA3, 3, kThreeLongs); }, get3LAL,
        {"0xa1", "0xa2", "0xa3", kThree}, dropLongs));
    rows.push_back(arrayCase(
        "3LAL empty", "3LAL", 0x02, {0, 0, 0}, "3LAL", "NumLongs=3\n", wireOf({}, {}, {0xA1, 0xA2, 0xA3}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_3LAL(n, 0xA1, 0xA2, 0xA3, 0, nullptr); }, get3LAL,
        {"0xa1", "0xa2", "0xa3", "[]"}, dropLongs));
    rows.push_back(arrayCase(
        "LALW", "LALW", 0x03, {0, 0, 0}, "LALW", "NumLongs=4, NumShorts=1\n",
        wireOf({}, {}, {0xA1, 0x11111111, 0x22222222, 0x80000003}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_LALW(n, 0xA1, 3, kThreeLongs, 0x7777); }, getLALW,
        {"0xa1", kThree, "0x7777"}, dropShorts));
    // The single long keeps its section present, so the mask is the same as in the full row and
    // only the count, 1 - 1 = 0, says that the array is empty.
    rows.push_back(arrayCase(
        "LALW empty", "LALW", 0x03, {0, 0, 0}, "LALW", "NumLongs=1, NumShorts=1\n", wireOf({}, {}, {0xA1}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_LALW(n, 0xA1, 0, kThreeLongs, 0x7777); }, getLALW,
        {"0xa1", "[]", "0x7777"}, dropShorts));
    rows.push_back(arrayCase(
        "ALW", "ALW", 0x03, {0, 0, 0}, "ALW", "NumLongs=3, NumShorts=1\n",
        wireOf({}, {}, {0x11111111, 0x22222222, 0x80000003}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_ALW(n, 3, kThreeLongs, 0x7777); }, getALW, {kThree, "0x7777"},
        dropShorts));
    // Here the empty array does change the mask, from 0x03 to 0x01, and the same getter has to
    // accept both.
    rows.push_back(arrayCase(
        "ALW empty", "ALW", 0x01, {0, 0, 0}, "ALW", "NumLongs=0, NumShorts=1\n", wireOf({}, {}, {}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_ALW(n, 0, kThreeLongs, 0x7777); }, getALW, {"[]", "0x7777"},
        dropShorts));
    rows.push_back(arrayCase(
        "AL2W", "AL2W", 0x03, {0, 0, 0}, "AL2W", "NumLongs=3, NumShorts=2\n",
        wireOf({}, {}, {0x11111111, 0x22222222, 0x80000003}, {0x7771, 0x7772}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL2W(n, 3, kThreeLongs, 0x7771, 0x7772); }, getAL2W,
        {kThree, "0x7771", "0x7772"}, dropShorts));
    rows.push_back(arrayCase(
        "AL2W empty", "AL2W", 0x01, {0, 0, 0}, "AL2W", "NumLongs=0, NumShorts=2\n",
        wireOf({}, {}, {}, {0x7771, 0x7772}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL2W(n, 0, nullptr, 0x7771, 0x7772); }, getAL2W,
        {"[]", "0x7771", "0x7772"}, dropShorts));
    // No count is written for either array. The shorts hold two single values and then the array,
    // so its length is derived on reading as 4 - 2 = 2.
    rows.push_back(arrayCase(
        "AL2WAW", "AL2WAW", 0x03, {0, 0, 2}, "AL2WAW", "NumLongs=3, NumShorts=4\n",
        wireOf({}, {}, {0x11111111, 0x22222222, 0x80000003}, {0x7771, 0x7772, 0x0102, 0xFFFE}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL2WAW(n, 3, kThreeLongs, 0x7771, 0x7772, 2, kTwoShorts); },
        getAL2WAW, {kThree, "0x7771", "0x7772", "[0x102,0xfffe]"}, dropShorts));
    rows.push_back(arrayCase(
        "AL2WAW empty", "AL2WAW", 0x01, {0, 0, 2}, "AL2WAW", "NumLongs=0, NumShorts=2\n",
        wireOf({}, {}, {}, {0x7771, 0x7772}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_AL2WAW(n, 0, kThreeLongs, 0x7771, 0x7772, 0, kTwoShorts); },
        getAL2WAW, {"[]", "0x7771", "0x7772", "[]"}, dropShorts));
    // The first buffer is the single string and the rest are the array, so 4 buffers give a count
    // of 3. The null entry counts as well, since it still occupies a buffer.
    rows.push_back(arrayCase(
        "SAS2L", "SAS2L", 0x22, {0, 2, 0}, "SAS2L", "NumLongs=2\n",
        wireOf(QList<QByteArray>{z("head")} + kTextsOnWire, {}, {0xA1, 0xA2}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_SAS2L(n, "head", 3, kTexts, 0xA1, 0xA2); }, getSAS2L,
        {"'head'", kTextList, "0xa1", "0xa2"}, dropLongs));
    rows.push_back(arrayCase(
        "SAS2L empty", "SAS2L", 0x22, {0, 2, 0}, "SAS2L", "NumLongs=2\n", wireOf({z("head")}, {}, {0xA1, 0xA2}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_SAS2L(n, "head", 0, kTexts, 0xA1, 0xA2); }, getSAS2L,
        {"'head'", "[]", "0xa1", "0xa2"}, dropLongs));
    rows.push_back(arrayCase(
        "SASALW", "SASALW", 0x23, {0, 0, 0}, "SASAL2W", "NumLongs=2, NumShorts=1\n",
        wireOf(QList<QByteArray>{z("head")} + kTextsOnWire, {}, {0xB1, 0xB2}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_SASALW(n, "head", 3, kTexts, 2, kTwoLongs, 0x7777); },
        getSASALW, {"'head'", kTextList, kTwo, "0x7777"}, dropShorts));
    // Both arrays are empty here: one buffer is left for the single string, and the longs section
    // is gone, which turns mask 0x23 into 0x21.
    rows.push_back(arrayCase(
        "SASALW empty", "SASALW", 0x21, {0, 0, 0}, "SASAL2W", "NumLongs=0, NumShorts=1\n",
        wireOf({z("head")}, {}, {}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_SASALW(n, "head", 0, kTexts, 0, kTwoLongs, 0x7777); },
        getSASALW, {"'head'", "[]", "[]", "0x7777"}, dropShorts));
    rows.push_back(arrayCase(
        "2SASAL3W", "2SASAL3W", 0x23, {0, 0, 3}, "SASAL3W", "NumLongs=2, NumShorts=3\n",
        wireOf(QList<QByteArray>{z("one"), z("two")} + kTextsOnWire, {}, {0xB1, 0xB2}, {0x7771, 0x7772, 0x7773}),
        [](ZAN_Cmd& c, uint16_t n) {
            return c.SetCommand_2SASAL3W(n, "one", "two", 3, kTexts, 2, kTwoLongs, 0x7771, 0x7772, 0x7773);
        },
        get2SASAL3W, {"'one'", "'two'", kTextList, kTwo, "0x7771", "0x7772", "0x7773"}, dropShorts));
    rows.push_back(arrayCase(
        "2SASAL3W empty", "2SASAL3W", 0x21, {0, 0, 3}, "SASAL3W", "NumLongs=0, NumShorts=3\n",
        wireOf({z("one"), z("two")}, {}, {}, {0x7771, 0x7772, 0x7773}),
        [](ZAN_Cmd& c, uint16_t n) {
            return c.SetCommand_2SASAL3W(n, "one", "two", 0, nullptr, 0, nullptr, 0x7771, 0x7772, 0x7773);
        },
        get2SASAL3W, {"'one'", "'two'", "[]", "[]", "0x7771", "0x7772", "0x7773"}, dropShorts));
    // Two arrays share the longs, so their lengths have to travel: the shorts are the first four
    // single values, then the counts 2 and 3, then the fifth value. The need is 6 and not 7,
    // because the getter can do without the last short.
    rows.push_back(arrayCase(
        "3SAS2AL5W", "3SAS2AL5W", 0x23, {0, 0, 6}, "3SAS2AL5W", "NumLongs=5, NumShorts=7\n",
        wireOf(QList<QByteArray>{z("one"), z("two"), z("three")} + kTextsOnWire, {},
            {0xB1, 0xB2, 0x11111111, 0x22222222, 0x80000003}, {0x7771, 0x7772, 0x7773, 0x7774, 2, 3, 0x7775}),
        [](ZAN_Cmd& c, uint16_t n) {
            return c.SetCommand_3SAS2AL5W(n, "one", "two", "three", 3, kTexts, 2, kTwoLongs, 3, kThreeLongs, 0x7771,
                0x7772, 0x7773, 0x7774, 0x7775);
        },
        get3SAS2AL5W,
        {"'one'", "'two'", "'three'", kTextList, "0x2", kTwo, "0x3", kThree, "0x7771", "0x7772", "0x7773", "0x7774",
            "0x7775"},
        dropShorts));
    rows.push_back(arrayCase(
        "3SAS2AL5W empty", "3SAS2AL5W", 0x21, {0, 0, 6}, "3SAS2AL5W", "NumLongs=0, NumShorts=7\n",
        wireOf({z("one"), z("two"), z("three")}, {}, {}, {0x7771, 0x7772, 0x7773, 0x7774, 0, 0, 0x7775}),
        [](ZAN_Cmd& c, uint16_t n) {
            return c.SetCommand_3SAS2AL5W(n, "one", "two", "three", 0, kTexts, 0, kTwoLongs, 0, kThreeLongs, 0x7771,
                0x7772, 0x7773, 0x7774, 0x7775);
        },
        get3SAS2AL5W,
        {"'one'", "'two'", "'three'", "[]", "0x0", "[]", "0x0", "[]", "0x7771", "0x7772", "0x7773", "0x7774", "0x7775"},
        dropShorts));
    // A null array travels as count 0, whatever count came with it.
    rows.push_back(arrayCase(
        "3SAS2AL5W null first array", "3SAS2AL5W", 0x23, {0, 0, 6}, "3SAS2AL5W", "NumLongs=3, NumShorts=7\n",
        wireOf({z("one"), z("two"), z("three")}, {}, {0x11111111, 0x22222222, 0x80000003},
            {0x7771, 0x7772, 0x7773, 0x7774, 0, 3, 0x7775}),
        [](ZAN_Cmd& c, uint16_t n) {
            // The count of 2 beside a null pointer must not reach the wire. If it did, the reader
            // would take the first two of the three longs for the first array and come up short
            // for the second.
            return c.SetCommand_3SAS2AL5W(n, "one", "two", "three", 0, nullptr, 2, nullptr, 3, kThreeLongs, 0x7771,
                0x7772, 0x7773, 0x7774, 0x7775);
        },
        get3SAS2AL5W,
        {"'one'", "'two'", "'three'", "[]", "0x0", "[]", "0x3", kThree, "0x7771", "0x7772", "0x7773", "0x7774",
            "0x7775"},
        dropShorts));
    // One long stands in front of the two arrays, so the first array starts at the second long and
    // 1 + 2 + 3 = 6 longs are held. The shorts carry nothing but the two counts.
    rows.push_back(arrayCase(
        "ASL2AL", "ASL2AL", 0x23, {0, 0, 2}, "ASL2AL", "NumBufs=3, NumLongs=6\n",
        wireOf(kTextsOnWire, {}, {0xA1, 0xB1, 0xB2, 0x11111111, 0x22222222, 0x80000003}, {2, 3}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_ASL2AL(n, 3, kTexts, 0xA1, 2, kTwoLongs, 3, kThreeLongs); },
        getASL2AL, {kTextList, "0xa1", "0x2", kTwo, "0x3", kThree}, addFloat));
    // The shorts section stays even with everything empty, because the counts 0 and 0 are still
    // sent; only the buffers section drops out.
    rows.push_back(arrayCase(
        "ASL2AL empty", "ASL2AL", 0x03, {0, 0, 2}, "ASL2AL", "NumBufs=0, NumLongs=1\n", wireOf({}, {}, {0xA1}, {0, 0}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_ASL2AL(n, 0, kTexts, 0xA1, 0, kTwoLongs, 0, kThreeLongs); },
        getASL2AL, {"[]", "0xa1", "0x0", "[]", "0x0", "[]"}, addFloat));
    rows.push_back(arrayCase(
        "B2LW", "B2LW", 0x23, {0, 2, 0}, "B2LW", "NumBufs=1, NumLongs=2, NumShorts=1\n",
        wireOf({kBlobOnWire}, {}, {0xA1, 0xA2}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_B2LW(n, 6, kBlob, 0xA1, 0xA2, 0x7777); }, getB2LW,
        {kBlobShown, "0xa1", "0xa2", "0x7777"}, addFloat));
    // Unlike an empty array, an empty buffer keeps its section: one buffer of size 0 is sent. It
    // comes back as null although the sender passed a real pointer.
    rows.push_back(arrayCase(
        "B2LW empty buffer", "B2LW", 0x23, {0, 2, 0}, "B2LW", "NumBufs=1, NumLongs=2, NumShorts=1\n",
        wireOf({QByteArray()}, {}, {0xA1, 0xA2}, {0x7777}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_B2LW(n, 0, kBlob, 0xA1, 0xA2, 0x7777); }, getB2LW,
        {"0:null", "0xa1", "0xa2", "0x7777"}, addFloat));
    rows.push_back(arrayCase(
        "BAL2W", "BAL2W", 0x23, {0, 0, 2}, "BAL2W", "NumBufs=1, NumLongs=3, NumShorts=2\n",
        wireOf({kBlobOnWire}, {}, {0x11111111, 0x22222222, 0x80000003}, {0x7771, 0x7772}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_BAL2W(n, 6, kBlob, 3, kThreeLongs, 0x7771, 0x7772); },
        getBAL2W, {kBlobShown, kThree, "0x7771", "0x7772"}, dropShorts));
    rows.push_back(arrayCase(
        "BAL2W empty", "BAL2W", 0x21, {0, 0, 2}, "BAL2W", "NumBufs=1, NumLongs=0, NumShorts=2\n",
        wireOf({kBlobOnWire}, {}, {}, {0x7771, 0x7772}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_BAL2W(n, 6, kBlob, 0, kThreeLongs, 0x7771, 0x7772); },
        getBAL2W, {kBlobShown, "[]", "0x7771", "0x7772"}, dropShorts));
    rows.push_back(arrayCase(
        "BAL3W", "BAL3W", 0x23, {0, 0, 3}, "BAL3W", "NumBufs=1, NumLongs=12, NumShorts=3\n",
        wireOf({kBlobOnWire}, {}, {0xC00, 0xC01, 0xC02, 0xC03, 0xC04, 0xC05, 0xC06, 0xC07, 0xC08, 0xC09, 0xC0A, 0xC0B},
            {0x7771, 0x7772, 0x7773}),
        [](ZAN_Cmd& c, uint16_t n) {
            return c.SetCommand_BAL3W(n, 6, kBlob, 12, twelveLongs().data(), 0x7771, 0x7772, 0x7773);
        },
        getBAL3W,
        {kBlobShown, "[0xc00,0xc01,0xc02,0xc03,0xc04,0xc05,0xc06,0xc07,0xc08,0xc09,0xc0a,0xc0b]", "0x7771", "0x7772",
            "0x7773"},
        dropShorts));
    rows.push_back(arrayCase(
        "BAL3W empty", "BAL3W", 0x21, {0, 0, 3}, "BAL3W", "NumBufs=1, NumLongs=0, NumShorts=3\n",
        wireOf({kBlobOnWire}, {}, {}, {0x7771, 0x7772, 0x7773}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_BAL3W(n, 6, kBlob, 0, nullptr, 0x7771, 0x7772, 0x7773); },
        getBAL3W, {kBlobShown, "[]", "0x7771", "0x7772", "0x7773"}, dropShorts));
    // On the wire the data is the first buffer and the name the second, while setter and getter
    // take the name first. The expected wire and outs therefore list them in opposite order.
    rows.push_back(arrayCase(
        "BS3L", "BS3L", 0x22, {2, 3, 0}, "BS3L", "NumBufs=2, NumLongs=3\n",
        wireOf({kBlobOnWire, z("name")}, {}, {0xA1, 0xA2, 0xA3}, {}),
        [](ZAN_Cmd& c, uint16_t n) { return c.SetCommand_BS3L(n, "name", kBlob, 6, 0xA1, 0xA2, 0xA3); }, getBS3L,
        {"'name'", kBlobShown, "0xa1", "0xa2", "0xa3"}, addFloat));
    rows.push_back(arrayCase(
        "BS3L4W", "BS3L4W", 0x23, {2, 3, 4}, "BS2L4W", "NumBufs=2, NumLongs=3, NumShorts=4\n",
        wireOf({kBlobOnWire, z("name")}, {}, {0xA1, 0xA2, 0xA3}, {0x7771, 0x7772, 0x7773, 0x7774}),
        [](ZAN_Cmd& c, uint16_t n) {
            return c.SetCommand_BS3L4W(n, "name", kBlob, 6, 0xA1, 0xA2, 0xA3, 0x7771, 0x7772, 0x7773, 0x7774);
        },
        getBS3L4W, {"'name'", kBlobShown, "0xa1", "0xa2", "0xa3", "0x7771", "0x7772", "0x7773", "0x7774"}, addFloat));

    SigCase piece = arrayCase(
        "ReceiveFilePiece", "ReceiveFilePiece", 0x27, {2, 3, 0}, "RFP",
        "NumBufs=2, NumLong64s=1 NumLongs=3, NumShorts=1\n",
        wireOf({z("cards/deck.png"), kBlobOnWire}, {0x7FFFFFFF00000001}, {123456, 32568, 32568}, {2}),
        [](ZAN_Cmd& c, uint16_t) {
            const _Transfer_File file = pieceToSend();
            return c.SetCommandReceiveFilePiece(&file);
        },
        getReceiveFilePiece,
        {"'cards/deck.png'", kBlobShown, "0x7fffffff00000001", "0x1e240", "0x7f38", "0x7f38", "0x2"}, addFloat);
    // The setter picks this number itself and ignores the one it is handed, so the row must state
    // it or the comparison with m_nCommand fails.
    piece.number = 27;
    rows.push_back(piece);

    // The refusing side was sending: the piece (27) is named, and the reader was receiving.
    SigCase refusedPiece = arrayCase(
        "FileTransferDenied by the sender", "FileTransferDenied", 0x22, {0, 0, 0}, "FTD", "NumBufs=1, NumLongs=1\n",
        wireOf({z("deck.png")}, {}, {27}, {}),
        [](ZAN_Cmd& c, uint16_t) { return c.SetCommandFileTransferDenied("deck.png", true); }, getFileTransferDenied,
        {"'deck.png'", "false"},
        [](ZAN_Cmd& c) {
            // This break leaves the shape alone: there is still one buffer and one long, but the
            // long is neither 26 nor 27, the two values the rows here accept. The getter has to
            // check the value as well.
            const uint32_t generalRefusal = 5;
            c.SetLongs(1, &generalRefusal);
        });
    refusedPiece.number = 7;
    rows.push_back(refusedPiece);
    // Starts as a copy, so number, mask, tag, tail and the breaking step are shared; the kinds and
    // counts are the same, which keeps the tail valid. The name has to change because it labels
    // the test row and serves as lookup key.
    SigCase refusedRequest = refusedPiece;
    refusedRequest.name = "FileTransferDenied by the receiver";
    // 26 stands where the other row has 27, and the flag turns over for the reader: the setter is
    // given false and the getter reports true.
    refusedRequest.wire.longs = {26};
    refusedRequest.set = [](ZAN_Cmd& c, uint16_t) { return c.SetCommandFileTransferDenied("deck.png", false); };
    refusedRequest.outs = QStringList{"'deck.png'", "true"};
    rows.push_back(refusedRequest);
    return rows;
}

const std::vector<SigCase>& cases()
{
    // Built once and kept for the whole run, so an index stored by a _data function still means
    // the same row in its test, and references into the vector stay valid.
    static const std::vector<SigCase> rows = buildCases();
    return rows;
}

const SigCase& caseNamed(const char* name)
{
    for (const SigCase& c : cases()) {
        if (c.name == name)
            return c;
    }
    // A misspelt row name is a mistake in the test itself, so it ends the program. qFatal does not
    // return, which is why no value is needed after it.
    qFatal("no row %s", name);
}

// Number and mask are in hex without a prefix. Called with an empty tail it gives the start of the
// message up to the counts, for tests that compare only a prefix. All arguments go into one arg
// call, so a percent sign in one of them is not taken for a placeholder.
QString mismatch(uint16_t expected, const QString& tag, uint16_t number, uint16_t mask, const QString& tail)
{
    return QStringLiteral("***??? Error - Command/Parm mismatch (Exp: %1 - %2), Cmd=%3, Mask=%4, %5")
        .arg(QString::number(expected, 16), tag, QString::number(number, 16), QString::number(mask, 16), tail);
}

// One entry for each out-variable of a row, so the caller passes the size of that row's expected
// outs.
QStringList untouched(int n)
{
    QStringList all;
    for (int i = 0; i < n; ++i)
        all << kUntouched;
    return all;
}

// Keeps the first `keep` items of one kind; the rest of the command stays.
void truncateKind(ZAN_Cmd& cmd, char kind, int keep)
{
    // The items are copied out of the record before the setter is called, because the setter
    // replaces the very storage they are read from. The caller must not ask to keep more items
    // than the record holds.
    if (kind == 'W') {
        std::vector<uint16_t> v(cmd.m_pShorts, cmd.m_pShorts + keep);
        cmd.SetShorts(uint16_t(keep), v.data());
    } else if (kind == 'L') {
        std::vector<uint32_t> v(cmd.m_pLongs, cmd.m_pLongs + keep);
        cmd.SetLongs(uint16_t(keep), v.data());
    } else {
        // Any other letter means buffers. They need deep copies as well as two passes: the
        // pointers are collected only after the list is complete, so adding a further entry cannot
        // disturb them.
        QList<QByteArray> kept;
        std::vector<const char*> data;
        std::vector<uint32_t> sizes;
        for (int i = 0; i < keep; ++i)
            kept << QByteArray(cmd.GetBufferData(uint16_t(i)), int(cmd.GetBufferSize(uint16_t(i))));
        for (const QByteArray& b : kept) {
            // An empty buffer is handed back as null, because a QByteArray returns a non-null
            // pointer even when it holds nothing.
            data.push_back(b.isEmpty() ? nullptr : b.constData());
            sizes.push_back(uint32_t(b.size()));
        }
        cmd.SetBuffers(uint16_t(keep), data.data(), sizes.data());
    }
}

} // namespace

// Qt Test runs the private slots as tests and calls each _data slot first to fill the rows of the
// test with the same name. A failed check returns from the slot at once, so later checks in it may
// build on earlier ones.
class tst_CmdAccessors : public QObject
{
    Q_OBJECT

private slots:
    void everySignature_data();
    void everySignature();
    void requiredCounts_data();
    void requiredCounts();
    void wrongSignature_data();
    void wrongSignature();
    void arrayCountsWithinItems_data();
    void arrayCountsWithinItems();
    void setterThatCannotStoreAnswersFalse_data();
    void setterThatCannotStoreAnswersFalse();
    void missingItemsAnswerZeroWithMessage();
    void nullOutPointersSkipTheirItems();
    void nullStringReadsBackAsNull();
    void settersLeaveOtherKindsInPlace();
    void twoLongArraysCountedByShorts();
    void filePiecePointsIntoTheCommand();
};

void tst_CmdAccessors::everySignature_data()
{
    QTest::addColumn<int>("row");
    // Rows are passed by index, since a SigCase is not a type a test column can hold without
    // registration.
    for (size_t i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name.constData()) << int(i);
}

// Set, size, pack, parse into a fresh record, get: the items come back, and
// the getter refuses another number or another shape, writing nothing.
void tst_CmdAccessors::everySignature()
{
    QFETCH(int, row);
    const SigCase& c = cases()[size_t(row)];
    // Compares the declared parameters of setter and getter with the name itself, which a round
    // trip alone would not do: two wrong declarations that agree with each other would still pass.
    if (!c.letters.isEmpty()) {
        QCOMPARE(c.setLetters, c.letters);
        QCOMPARE(c.getLetters, c.letters);
    }

    LogCapture cap;
    ZAN_Cmd sent;
    QVERIFY(c.set(sent, c.number));
    QCOMPARE(sent.m_nCommand, c.number);
    QCOMPARE(sent.m_nMask, c.mask);
    // The expected bytes come from the test's own encoder, so an error made in the same way by
    // Pack and Unpack cannot cancel out.
    const QByteArray expected = encode(c.number, c.mask, c.wire);
    QCOMPARE(sent.CalculateBufferSize(), uint32_t(expected.size()));
    const QByteArray packed = packExact(sent);
    QCOMPARE(packed, expected);

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, packed), uint32_t(packed.size()));
    QStringList outs;
    QVERIFY(c.get(received, c.number, &outs));
    QCOMPARE(outs, c.outs);
    // A successful round trip must log nothing. It also means the next comparison sees only the
    // message of the refusal.
    QVERIFY2(cap.lines().isEmpty(), qPrintable(cap.all()));

    // Only the number is wrong from here on, with the items left alone. For 0x215 the message must
    // name both: 215 as expected and 214 as found.
    const auto other = uint16_t(c.number - 1);
    received.m_nCommand = other;
    outs.clear();
    QVERIFY(!c.get(received, c.number, &outs));
    QCOMPARE(outs, untouched(c.outs.size()));
    QCOMPARE(cap.lines(), QStringList{mismatch(c.number, c.tag, other, c.mask, c.tail)});
    // Restored so that the next refusal can only come from the damaged shape.
    received.m_nCommand = c.number;

    if (c.breakShape) {
        cap.clear();
        c.breakShape(received);
        outs.clear();
        QVERIFY(!c.get(received, c.number, &outs));
        QCOMPARE(outs, untouched(c.outs.size()));
        QCOMPARE(cap.lines().size(), 1);
        // Only the start is compared, because the damage changes the counts in the tail. The mask
        // is read from the record, as it depends on which step was used.
        QVERIFY2(cap.lines().first().startsWith(mismatch(c.number, c.tag, c.number, received.m_nMask, QString())),
            qPrintable(cap.all()));
    }
}

void tst_CmdAccessors::requiredCounts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<char>("kind");
    QTest::addColumn<int>("needed");
    for (size_t i = 0; i < cases().size(); ++i) {
        const SigCase& c = cases()[i];
        // Turns the three counts into pairs of letter and number so they can be walked. 2S3LW
        // yields two rows, one with 1 string and one with 2 longs; a count of 0 yields none.
        const struct
        {
            char kind;
            int needed;
        } needs[] = {{'S', c.needs.buffers}, {'L', c.needs.longs}, {'W', c.needs.shorts}};
        for (const auto& n : needs) {
            if (n.needed > 0)
                QTest::addRow("%s, %d of %c", c.name.constData(), n.needed - 1, n.kind) << int(i) << n.kind << n.needed;
        }
    }
}

// One item fewer of a kind than the getter requires: refused.
void tst_CmdAccessors::requiredCounts()
{
    QFETCH(int, row);
    QFETCH(char, kind);
    QFETCH(int, needed);
    const SigCase& c = cases()[size_t(row)];

    ZAN_Cmd cmd;
    QVERIFY(c.set(cmd, c.number));
    // The mask keeps all its bits because at least one item of the kind remains, so the getter can
    // refuse only by counting.
    truncateKind(cmd, kind, needed - 1);
    // Opened after the command is built, so that only what the getter logs is counted.
    LogCapture cap;
    QStringList outs;
    QVERIFY(!c.get(cmd, c.number, &outs));
    QCOMPARE(outs, untouched(c.outs.size()));
    QCOMPARE(cap.lines().size(), 1);
    QVERIFY2(cap.lines().first().startsWith(mismatch(c.number, c.tag, c.number, cmd.m_nMask, QString())),
        qPrintable(cap.all()));
}

void tst_CmdAccessors::wrongSignature_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QString>("message");

    // Supplies the common start of the message; the tail begins with the tag and its closing
    // bracket. These messages are written out literally and do not go through mismatch().
    const auto row = [](const char* built, const char* read, const char* tail) {
        QTest::addRow("%s read as %s", built, read)
            << QByteArray(built) << QByteArray(read)
            << QString::fromLatin1("***??? Error - Command/Parm mismatch (Exp: 215 - ") + tail;
    };
    row("SL", "SLW", "SLW), Cmd=215, Mask=22, NumBufs=1, NumLongs=1, NumShorts=0\n");
    row("SL", "B2LW", "B2LW), Cmd=215, Mask=22, NumBufs=1, NumLongs=1, NumShorts=0\n");
    row("L", "LW", "LW), Cmd=215, Mask=2, NumLongs=1\n, NumShorts=0\n");
    // A surplus kind: the long is there, but the shorts the getter did not ask for make it refuse.
    row("LW", "L", "L), Cmd=215, Mask=3, NumLongs=1\n");
    // Both signatures have mask 0x22, so the number of buffers is all that separates them.
    row("S2L", "2S2L", "2S2L), Cmd=215, Mask=22, NumBufs=1, NumLongs=2\n");
    row("SX", "SXL", "SXL), Cmd=215, Mask=24, NumBufs=1, NumLong64s=1, NumLongs=0\n");
    // The same mask, 0x27, on both sides; one short against two decides.
    row("2SXLW", "2SXL2W", "2SXL), Cmd=215, Mask=27, NumBufs=2, NumLong64s=1, NumLongs=1, NumShorts=1\n");
    row("S", "SAS2L", "SAS2L), Cmd=215, Mask=20, NumLongs=0\n");
    // Mask 0x01 is one this getter accepts when its longs array is empty, so the refusal has to
    // come from holding one short where two are needed.
    row("ALW empty", "AL2WAW", "AL2WAW), Cmd=215, Mask=1, NumLongs=0, NumShorts=1\n");
    row("2S3L", "ASL2AL", "ASL2AL), Cmd=215, Mask=22, NumBufs=2, NumLongs=3\n");
    row("SLW", "BS3L4W", "BS2L4W), Cmd=215, Mask=23, NumBufs=1, NumLongs=1, NumShorts=1\n");
}

void tst_CmdAccessors::wrongSignature()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, read);
    QFETCH(QString, message);

    const SigCase& source = caseNamed(built.constData());
    const SigCase& reader = caseNamed(read.constData());
    ZAN_Cmd cmd;
    // Built and read under the same number, so a refusal can only be due to the shape.
    QVERIFY(source.set(cmd, 0x215));
    LogCapture cap;
    QStringList outs;
    QVERIFY(!reader.get(cmd, 0x215, &outs));
    QCOMPARE(outs, untouched(reader.outs.size()));
    QCOMPARE(cap.lines(), QStringList{message});
}

void tst_CmdAccessors::arrayCountsWithinItems_data()
{
    QTest::addColumn<QByteArray>("reader");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QStringList>("outs"); // empty: refused
    QTest::addColumn<QString>("message");

    // The bytes come from encode and not from a setter, so counts and sections can contradict each
    // other. The mask is chosen by hand, which allows a section that is present but empty.
    const auto refused = [](const char* name, const char* reader, uint16_t mask, const Wire& w, const char* tail) {
        QTest::newRow(name) << QByteArray(reader) << uint(mask) << encode(0x215, mask, w) << QStringList()
                            << QString::fromLatin1("***??? Error - Command/Parm mismatch (Exp: 215 - ") + tail;
    };
    const auto accepted = [](const char* name, const char* reader, uint16_t mask, const Wire& w, QStringList outs) {
        QTest::newRow(name) << QByteArray(reader) << uint(mask) << encode(0x215, mask, w) << outs << QString();
    };
    const QList<QByteArray> abc{z("a"), z("b"), z("c")};

    // The array length is what is left after three single longs. With two, the subtraction would
    // go below zero and wrap to 65535 in 16 bits; the next row sets the limit at exactly three,
    // with an empty array.
    refused("3LAL with two longs", "3LAL", 0x02, wireOf({}, {}, {1, 2}, {}), "3LAL), Cmd=215, Mask=2, NumLongs=2\n");
    accepted("3LAL with exactly three longs", "3LAL", 0x02, wireOf({}, {}, {1, 2, 3}, {}), {"0x1", "0x2", "0x3", "[]"});
    // The mask has the longs bit, but the section holds nothing. The bit alone does not prove that
    // the leading long exists.
    refused("LALW with an empty longs section", "LALW", 0x03, wireOf({}, {}, {}, {9}),
        "LALW), Cmd=215, Mask=3, NumLongs=0, NumShorts=1\n");
    refused("AL2WAW with one short", "AL2WAW", 0x03, wireOf({}, {}, {1}, {7}),
        "AL2WAW), Cmd=215, Mask=3, NumLongs=1, NumShorts=1\n");
    accepted(
        "AL2WAW with exactly two shorts", "AL2WAW", 0x03, wireOf({}, {}, {1}, {7, 8}), {"[0x1]", "0x7", "0x8", "[]"});
    refused("SAS2L with an empty buffers section", "SAS2L", 0x22, wireOf({}, {}, {1, 2}, {}),
        "SAS2L), Cmd=215, Mask=22, NumLongs=2\n");
    refused("SASALW with an empty buffers section", "SASALW", 0x23, wireOf({}, {}, {1}, {9}),
        "SASAL2W), Cmd=215, Mask=23, NumLongs=1, NumShorts=1\n");
    refused("2SASAL3W with one buffer", "2SASAL3W", 0x21, wireOf({z("a")}, {}, {}, {1, 2, 3}),
        "SASAL3W), Cmd=215, Mask=21, NumLongs=0, NumShorts=3\n");
    refused("3SAS2AL5W with two buffers", "3SAS2AL5W", 0x21, wireOf({z("a"), z("b")}, {}, {}, {1, 2, 3, 4, 0, 0, 5}),
        "3SAS2AL5W), Cmd=215, Mask=21, NumLongs=0, NumShorts=7\n");
    // Each count fits by itself; only the sum, 2 + 3 = 5, goes past the four longs.
    refused("3SAS2AL5W counts 2 and 3 over four longs", "3SAS2AL5W", 0x23,
        wireOf(abc, {}, {1, 2, 3, 4}, {1, 2, 3, 4, 2, 3, 5}),
        "3SAS2AL5W), Cmd=215, Mask=23, NumLongs=4, NumShorts=7\n");
    refused("3SAS2AL5W first count past the longs", "3SAS2AL5W", 0x23,
        wireOf(abc, {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 6, 0, 5}),
        "3SAS2AL5W), Cmd=215, Mask=23, NumLongs=5, NumShorts=7\n");
    // 0xFFFF + 2 is 65537, which is 1 in 16 bits and would just match the single long. The sum has
    // to be formed in a wider type.
    refused("3SAS2AL5W counts that wrap", "3SAS2AL5W", 0x23, wireOf(abc, {}, {1}, {1, 2, 3, 4, 0xFFFF, 2, 5}),
        "3SAS2AL5W), Cmd=215, Mask=23, NumLongs=1, NumShorts=7\n");
    refused("3SAS2AL5W counts without longs", "3SAS2AL5W", 0x21, wireOf(abc, {}, {}, {1, 2, 3, 4, 1, 0}),
        "3SAS2AL5W), Cmd=215, Mask=21, NumLongs=0, NumShorts=6\n");
    // The last single short is missing and is expected to read as 0 without any message, unlike
    // the single items in missingItemsAnswerZeroWithMessage.
    accepted("3SAS2AL5W counts filling the longs, six shorts", "3SAS2AL5W", 0x23,
        wireOf(abc, {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 2, 3}),
        {"'a'", "'b'", "'c'", "[]", "0x2", "[0x1,0x2]", "0x3", "[0x3,0x4,0x5]", "0x1", "0x2", "0x3", "0x4", "0x0"});
    refused("ASL2AL first count past the longs", "ASL2AL", 0x23, wireOf({z("a")}, {}, {1, 2, 3}, {5, 0}),
        "ASL2AL), Cmd=215, Mask=23, NumBufs=1, NumLongs=3\n");
    // 1 + 0xFFFF is 0 in 16 bits, which would appear to fit easily behind the leading long.
    refused("ASL2AL counts that wrap", "ASL2AL", 0x23, wireOf({z("a")}, {}, {1, 2, 3}, {1, 0xFFFF}),
        "ASL2AL), Cmd=215, Mask=23, NumBufs=1, NumLongs=3\n");
    refused("ASL2AL without its leading long", "ASL2AL", 0x03, wireOf({}, {}, {}, {0, 0}),
        "ASL2AL), Cmd=215, Mask=3, NumBufs=0, NumLongs=0\n");
    // The leading long counts too: 1 + 1 + 2 = 4 uses up the section exactly.
    accepted("ASL2AL counts filling the longs", "ASL2AL", 0x03, wireOf({}, {}, {1, 2, 3, 4}, {1, 2}),
        {"[]", "0x1", "0x1", "[0x2]", "0x2", "[0x3,0x4]"});
}

// Counts derived by subtraction or carried in shorts never reach past the
// items the command holds.
void tst_CmdAccessors::arrayCountsWithinItems()
{
    QFETCH(QByteArray, reader);
    QFETCH(uint, mask);
    QFETCH(QByteArray, wire);
    QFETCH(QStringList, outs);
    QFETCH(QString, message);

    ZAN_Cmd cmd;
    QCOMPARE(unpackExact(cmd, wire), uint32_t(wire.size()));
    // Parsing keeps the bits of sections that hold no items, so the getter really meets the mask
    // the row describes.
    QCOMPARE(cmd.m_nMask, uint16_t(mask));
    const SigCase& c = caseNamed(reader.constData());
    LogCapture cap;
    QStringList got;
    const bool answer = c.get(cmd, 0x215, &got);
    // An empty list stands for a refusal. Every signature has at least one out-variable, so an
    // accepted row cannot be mistaken for it.
    if (outs.isEmpty()) {
        QVERIFY(!answer);
        QCOMPARE(got, untouched(c.outs.size()));
        QCOMPARE(cap.lines(), QStringList{message});
    } else {
        QVERIFY(answer);
        QCOMPARE(got, outs);
        QVERIFY2(cap.lines().isEmpty(), qPrintable(cap.all()));
    }
}

void tst_CmdAccessors::setterThatCannotStoreAnswersFalse_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<uint>("kind");
    // A count travels as a u16: single items and an array together may not exceed 65535.
    QTest::newRow("AL of 65535 longs fits") << 0 << true << 0x02u;
    // 3 + 65535 = 65538, which would shrink to 2 if it were cut to the u16 count.
    QTest::newRow("3LAL: three longs and 65535 more") << 1 << false << 0x02u;
    QTest::newRow("3SAS2AL5W: two arrays of 40000 longs") << 2 << false << 0x02u;
    // One string more than a u16 can count: 65536 would be written as 0.
    QTest::newRow("SAS2L: a string and 65535 more") << 3 << false << 0x20u;
    QTest::newRow("file piece of 4 GiB") << 4 << false << 0x20u;
    QTest::newRow("file piece whose length needs 33 bits") << 5 << false << 0x02u;
    QTest::newRow("file piece without a record") << 6 << false << 0x20u;
}

// The caller must be able to keep a command that could not be built from being sent.
void tst_CmdAccessors::setterThatCannotStoreAnswersFalse()
{
    QFETCH(int, which);
    QFETCH(bool, stored);
    QFETCH(uint, kind);

    const std::vector<uint32_t> longs(65535, 0x5A5A5A5A);
    const std::vector<const char*> texts(65535, "t");
    // A valid piece to start from; cases 4 and 5 spoil a single field each, so the refusal can be
    // traced to that field.
    _Transfer_File file = pieceToSend();
    ZAN_Cmd cmd;
    bool answer = false;
    switch (which) {
    case 0: answer = cmd.SetCommand_AL(1, 65535, longs.data()); break;
    case 1: answer = cmd.SetCommand_3LAL(1, 1, 2, 3, 65535, longs.data()); break;
    case 2:
        answer = cmd.SetCommand_3SAS2AL5W(
            1, "a", "b", "c", 0, nullptr, 40000, longs.data(), 40000, longs.data(), 1, 2, 3, 4, 5);
        break;
    case 3: answer = cmd.SetCommand_SAS2L(1, "s", 65535, texts.data(), 1, 2); break;
    case 4:
        // Only six bytes stand behind the data pointer, so the setter has to refuse on the length
        // before it copies anything. Cut to the 32-bit size of a buffer, this length would be 0.
        file.compressedLength = 0x100000000ull;
        answer = cmd.SetCommandReceiveFilePiece(&file);
        break;
    case 5:
        // The piece length travels as a 32-bit long, and this value would arrive as 0. The data
        // itself is fine, so the kind that must stay unset is the longs.
        file.pieceLength = 0x100000000ull;
        answer = cmd.SetCommandReceiveFilePiece(&file);
        break;
    case 6: answer = cmd.SetCommandReceiveFilePiece(nullptr); break;
    }
    QCOMPARE(answer, stored);
    // After a failure the bit of the kind that could not be stored must be clear, so that the
    // record does not claim items it lacks.
    QCOMPARE(bool(cmd.m_nMask & kind), stored);
    // A command that could not be built whole is refused by Pack, so it is never sent.
    QCOMPARE(cmd.SetterFailed(), !stored);
    // Room is added so that the block is never empty and Pack is given a real address even when it
    // is expected to write nothing and answer 0.
    std::vector<char> out(size_t(cmd.CalculateBufferSize()) + 8);
    QCOMPARE(cmd.Pack(out.data()) != 0, stored);
    // A failed kind holds no items at all, not the part that would have fitted. The only stored
    // row is the one with 65535 longs.
    if (stored)
        QCOMPARE(cmd.GetNumLongs(), uint16_t(65535));
    else
        QCOMPARE(kind == 0x02 ? cmd.GetNumLongs() : cmd.GetNumBuffers(), uint16_t(0));
}

// A command of the right shape that lacks an item still answers true; the
// item reads as 0 or null, with the out-of-range message.
void tst_CmdAccessors::missingItemsAnswerZeroWithMessage()
{
    LogCapture cap;
    ZAN_Cmd noLong;
    // The longs bit is set over a count of 0, giving 8 + 2 = 10 bytes: right mask, no item.
    QCOMPARE(unpackExact(noLong, encode(0x30, 0x02, Wire{})), 10u);
    // Starts at a value other than 0, so the check below shows that the getter wrote the 0.
    uint32_t value = 99;
    QVERIFY(noLong.GetCommand_L(0x30, &value));
    QCOMPARE(value, 0u);
    QCOMPARE(cap.lines(), QStringList{"***??? Error - Requesting Long out of Range, have 0, requested 0.\n"});

    cap.clear();
    ZAN_Cmd noBuffer;
    // 8 for the header, 4 for one short, 10 for two longs and 2 for the empty buffers section make
    // 24. The two longs must be there, since this getter refuses fewer.
    QCOMPARE(unpackExact(noBuffer, encode(0x32, 0x23, wireOf({}, {}, {1, 2}, {3}))), 24u);
    QStringList outs;
    QVERIFY(caseNamed("B2LW").get(noBuffer, 0x32, &outs));
    QCOMPARE(outs, (QStringList{"0:null", "0x1", "0x2", "0x3"}));
    // Two messages for one missing buffer, as its size and its data are asked for separately, size
    // first.
    QCOMPARE(cap.lines(),
        (QStringList{"***??? Error - Requesting BufferLen out of Range, have 0, requested 0.\n",
            "***??? Error - Requesting BufferArg out of Range, have 0, requested 0.\n"}));

    cap.clear();
    ZAN_Cmd noShort;
    QCOMPARE(unpackExact(noShort, encode(0x33, 0x23, wireOf({z("s")}, {}, {1}, {}))), 24u);
    outs.clear();
    QVERIFY(caseNamed("SLW").get(noShort, 0x33, &outs));
    QCOMPARE(outs, (QStringList{"'s'", "0x1", "0x0"}));
    QCOMPARE(cap.lines(), QStringList{"***??? Error - Requesting Short out of Range, have 0, requested 0.\n"});
}

void tst_CmdAccessors::nullOutPointersSkipTheirItems()
{
    ZAN_Cmd cmd;
    // An 8-byte header and four empty sections of 2 bytes. Asking for any single item of this
    // command would log an out-of-range message, so silence shows that a null out-pointer skips
    // the lookup itself.
    QCOMPARE(unpackExact(cmd, encode(0x40, 0x27, Wire{})), 16u); // every section present and empty
    LogCapture cap;
    QVERIFY(cmd.GetCommand_SXLW(0x40, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(cmd.GetCommand_3SAS2AL5W(0x40, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
        == false);
    // The refusal above logs; the skipped items of the first call did not.
    QCOMPARE(cap.lines().size(), 1);

    ZAN_Cmd full;
    QVERIFY(full.SetCommand_ASL2AL(0x41, 3, kTexts, 1, 2, kTwoLongs, 3, kThreeLongs));
    cap.clear();
    QVERIFY(full.GetCommand_ASL2AL(0x41, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(cap.lines().isEmpty());
}

void tst_CmdAccessors::nullStringReadsBackAsNull()
{
    ZAN_Cmd sent;
    QVERIFY(sent.SetCommand_S(0x50, nullptr));
    ZAN_Cmd received;
    // 8 + 2 for the count + 4 for a size of 0 makes 14. The null string is still sent as one
    // buffer; an empty string would take one byte more for its NUL.
    QCOMPARE(unpackExact(received, packExact(sent)), 14u);
    QCOMPARE(received.GetBufferSize(0), 0u);
    // Preset to the marker so that null in the end proves a write and not a skipped item.
    char* text = gNoText;
    LogCapture cap;
    QVERIFY(received.GetCommand_S(0x50, &text));
    QVERIFY(text == nullptr);
    QVERIFY(cap.lines().isEmpty());
}

// Kinds a signature does not name stay as they were, so a setter on a used
// record can produce a shape its own getter refuses.
void tst_CmdAccessors::settersLeaveOtherKindsInPlace()
{
    const uint16_t shorts[] = {4, 5};
    ZAN_Cmd cmd;
    // Leaves shorts in the record before the setter runs. That setter adds buffers and longs,
    // 0x22, to the 0x01 already there, which gives the mask 0x23.
    QVERIFY(cmd.SetShorts(2, shorts));
    QVERIFY(cmd.SetCommand_SL(0x215, "ab", 7));
    QCOMPARE(cmd.m_nMask, uint16_t(0x23));
    QCOMPARE(cmd.GetNumShorts(), uint16_t(2));
    QCOMPARE(cmd.GetShort(1), uint16_t(5));

    LogCapture cap;
    char* text = gNoText;
    uint32_t value = kNo32;
    QVERIFY(!cmd.GetCommand_SL(0x215, &text, &value));
    QVERIFY(text == gNoText);
    QCOMPARE(value, kNo32);
    QCOMPARE(cap.lines(),
        QStringList{"***??? Error - Command/Parm mismatch (Exp: 215 - SL), Cmd=215, Mask=23, NumBufs=1, NumLongs=1\n"});
    cap.clear();
    // Now the number is wrong as well as the shape. One message covers both, with the requested
    // number as expected and the record's own as found.
    QVERIFY(!cmd.GetCommand_SL(0x216, &text, &value));
    QCOMPARE(cap.lines(),
        QStringList{"***??? Error - Command/Parm mismatch (Exp: 216 - SL), Cmd=215, Mask=23, NumBufs=1, NumLongs=1\n"});
}

void tst_CmdAccessors::twoLongArraysCountedByShorts()
{
    ZAN_Cmd sent;
    QVERIFY(sent.SetCommand_3SAS2AL5W(0x60, "a", "b", "c", 0, nullptr, 2, kTwoLongs, 3, kThreeLongs, 1, 2, 3, 4, 5));
    ZAN_Cmd received;
    QVERIFY(unpackExact(received, packExact(sent)) > 0);
    QCOMPARE(received.GetNumLongs(), uint16_t(5));
    QCOMPARE(received.GetNumShorts(), uint16_t(7));
    // The counts sit behind the four leading single values, at indexes 4 and 5; the fifth value
    // comes after them.
    QCOMPARE(received.GetShort(4), uint16_t(2));
    QCOMPARE(received.GetShort(5), uint16_t(3));
    uint16_t m1 = 0, m2 = 0;
    uint32_t *b1 = nullptr, *b2 = nullptr;
    // Only the counts and the arrays are asked for. The strings and single shorts are skipped with
    // null pointers, which must not disturb the rest.
    QVERIFY(received.GetCommand_3SAS2AL5W(0x60, nullptr, nullptr, nullptr, nullptr, nullptr, &m1, &b1, &m2, &b2,
        nullptr, nullptr, nullptr, nullptr, nullptr));
    // Both results point into the record's own longs, the second one behind the 2 items of the
    // first. They are no copies, so they are valid only as long as the record keeps that storage.
    QVERIFY(b1 == received.m_pLongs);
    QVERIFY(b2 == received.m_pLongs + 2);
}

void tst_CmdAccessors::filePiecePointsIntoTheCommand()
{
    ZAN_Cmd sent;
    const _Transfer_File piece = pieceToSend();
    QVERIFY(sent.SetCommandReceiveFilePiece(&piece));
    ZAN_Cmd received;
    QVERIFY(unpackExact(received, packExact(sent)) > 0);
    _Transfer_File file;
    QVERIFY(received.GetCommandReceiveFilePiece(&file));
    // Buffer 0 is the name and buffer 1 the data. The name is copied into the caller's record, but
    // the data is not, so the piece has to be used while the command still exists.
    QVERIFY(reinterpret_cast<const char*>(file.compressedData) == received.GetBufferData(1));

    // The name is cut to the record's field, always terminated.
    ZAN_Cmd longName;
    const QByteArray name(400, 'n');
    // The name is sent as 400 bytes without a NUL, since size() leaves it out. The getter can
    // therefore not rely on finding a terminator in the buffer.
    const char* strings[] = {name.constData(), kBlob};
    const uint32_t sizes[] = {uint32_t(name.size()), 6};
    // Used only to set the number and bring in the 64-bit item and the short. The buffers and
    // longs are replaced below to reach the shape of a file piece, two buffers and three longs,
    // which allows a name the normal setter would not be given here.
    QVERIFY(longName.SetCommand_SXLW(27, "x", 1, 2, 3));
    QVERIFY(longName.SetBuffers(2, strings, sizes));
    const uint32_t longs[] = {1, 2, 3};
    QVERIFY(longName.SetLongs(3, longs));
    // The record still holds the name of the piece read before, so the comparison also shows that
    // the old name is replaced in full. 259 characters and the NUL remain of the 400.
    QVERIFY(longName.GetCommandReceiveFilePiece(&file));
    QCOMPARE(QByteArray(file.publicName), QByteArray(259, 'n'));
}

// Starts the tests with a core application only, so no display is needed. The moc file has to be
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_CmdAccessors)
#include "tst_cmdaccessors.moc"
