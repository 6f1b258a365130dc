// The formula interpreter and the display-pattern formatter under random
// input: nothing may crash, hang or throw anything but the library's error.
//
// LLVMFuzzerTestOneInput is the libFuzzer entry point. Without libFuzzer the
// driver below mutates a built-in seed corpus (and any files given on the
// command line) for a bounded number of inputs and a bounded time; an input
// that takes longer than a few seconds is reported and ends the run.

#include "report/common/errors.h"
#include "report/engine/format.h"
#include "report/engine/script.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vellium;
using namespace vellium::engine;

namespace {

// Supplies a fixed value for each known reference, matched with exact letter case, and nothing for
// others, so a mutated name such as {m} takes the path for an unknown field. The values cover
// text, whole and fractional numbers, a date and a null.
std::optional<FieldValue> lookup(const QString &reference)
{
    // This text holds a quote, braces, a colon and an assignment, characters that would mean
    // something to the interpreter if they reached it as source.
    if (reference == u"name")
        return FieldValue{QStringLiteral("O\"Brien {n} : Formula = 1"), true};
    if (reference == u"n")
        return FieldValue{12, false};
    if (reference == u"x")
        return FieldValue{-2.5, false};
    if (reference == u"d")
        return FieldValue{QDate(2000, 1, 31), false};
    if (reference == u"0")
        return FieldValue{QStringLiteral("15"), true};
    if (reference == u"z")
        return FieldValue{QVariant::fromValue(nullptr), false};
    return std::nullopt;
}

// Runs the text twice in one module, so the second pass starts from what the first left behind.
// The library's own error is an accepted outcome of a pass; an exception of another type leaves
// through here and counts as a finding.
void runFormula(const QString &text)
{
    ScriptModule module;
    // Caps the work of a pass, since mutated text may otherwise run on without end.
    module.setStepLimit(200000);
    for (int pass = 0; pass < 2; ++pass) {
        try {
            module.execute(text, lookup);
        } catch (const VelliumError &) {
        }
    }
    // Read even when both passes failed, so formatting also meets a formula that never assigned
    // its result.
    const QVariant result = module.value(QStringLiteral("Formula"));
    try {
        formatValue(result, QStringLiteral("#,##0.00"));
        variantText(result, false);
    } catch (const VelliumError &) {
    }
}

void runPattern(const QString &pattern)
{
    const QVariant samples[] = {QVariant(12305.0045), QVariant(-0.5), QVariant(0), QVariant(QDate(2000, 1, 1)),
                                QVariant(QStringLiteral("abc")), QVariant(QStringLiteral(" 1.5")),
                                QVariant::fromValue(nullptr), QVariant(true)};
    // Each sample has its own try block: a pattern refused for the text abc is still applied to
    // the null and the boolean after it.
    for (const QVariant &v : samples) {
        try {
            formatValue(v, pattern);
        } catch (const VelliumError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no mode byte, and size - 1 would wrap to a huge length.
    if (size == 0)
        return 0;
    // The first byte chooses what the rest is: a formula or a pattern.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // The lowest bit decides, so 0x01 is a pattern and 0x00 a formula, and flipping that one bit
    // in mutate switches the target.
    if (data[0] & 1)
        runPattern(text);
    else
        runFormula(text);
    return 0;
}

#ifndef PELORA_LIBFUZZER

namespace {

const char *const kSeeds[] = {
    "\x00Formula = 1 + 2 * 3",
    "\x00if {n} > 10 then Formula = {name}",
    "\x00If {x} < 0 Then\n  Formula = \"neg\"\nElseIf {x} = 0 Then\n  Formula = 0\nElse\n  Formula = {x} ^ 2\nEnd If",
    "\x00Dim a, b\na = Len({name}) : b = DateAdd(\"m\", 1, {d})\nFormula = a & \" \" & Format(b, \"yyyy-mm-dd ww\")",
    "\x00Formula = Mid(\"abcdef\", 2, 3) & Replace(\"a-b\", \"-\", \"+\") & InStr(1, \"ABC\", \"b\", 1)",
    "\x00Formula = \"No.{n}\" & #2000-01-31# & &HFF & 1.5E3 ' note",
    "\x00If IsNull({z}) Then Formula = CStr({0}) + 1 Else Formula = Null",
    "\x00Formula = FormatNumber({x} * 1000, 2) & FormatDateTime(Now, 1) & Round(2.675, 2)",
    "\x00Formula = Not (1 = 2 And 3 <> 4 Or 5 Xor 6 Eqv 7 Imp 8) Mod 3 \\ 2",
    "\x00Rem x\nFormula = String(3, \"x\") & Space(2) & Chr(65) & Asc(\"A\") & Hex(-1) _\n & DateSerial(2000, 13, 1)",
    "\x01#,##0.00;(#,##0.00);\"zero\";\"null\"",
    "\x01yyyy-mm-dd hh:nn:ss AM/PM ddd dddd mmm mmmm q y w ww",
    "\x01\"共\"0.0E+00\"件\"\\k%",
    "\x01!@@@-&&&<>",
    "\x01####/##/##",
    "\x01Standard",
};

// Inserted whole by mutate, because single random bytes would seldom spell a keyword or an
// operator.
const char *const kTokens[] = {
    "If ", " Then ", " Else ", "ElseIf ", "End If", "\n", ":", "(", ")", ",", "\"", "\"\"", "#", "{", "}",
    "{n}", "{name}", "{d}", "{z}", "Formula", " = ", "+", "-", "*", "/", "\\", "^", "&", "<>", "<=", " Mod ",
    " And ", " Not ", "Null", "Empty", "True", "'", "_\n", "Dim ", "Len(", "Mid(", "DateAdd(", "Format(",
    "CreateObject(", ".", "&H", "1E400", "32767", "2147483647", "0", "yyyy", "0.00", ";", "@", "AM/PM",
};

std::vector<std::string> g_corpus;
// The input being run, kept global so that the alarm handler, which receives only a signal number,
// can print it.
std::string g_current;

// Uses write and _Exit, which may be called from a signal handler, unlike printf or exit. Status 2
// sets a timeout apart from the 1 for an unexpected exception.
void onAlarm(int)
{
    static const char msg[] = "fuzz_script: an input ran too long\n";
    (void)!write(2, msg, sizeof msg - 1);
    (void)!write(2, g_current.data(), g_current.size());
    (void)!write(2, "\n", 1);
    std::_Exit(2);
}

std::string mutate(std::mt19937 &rng, std::string s)
{
    std::uniform_int_distribution<int> pick(0, 7);
    const int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        // With more than one byte the position is never 0, which keeps the mode byte in place:
        // five bytes give 1 to 4. An input of zero or one byte gives its size, an insertion point
        // at the end.
        const size_t at = s.size() > 1 ? 1 + rng() % (s.size() - 1) : s.size();
        switch (pick(rng)) {
        case 0: // flip a bit
            if (s.size() > 1)
                s[at < s.size() ? at : s.size() - 1] ^= char(1 << (rng() % 8));
            break;
        case 1: // insert a random byte
            s.insert(s.begin() + long(qMin(at, s.size())), char(rng() % 256));
            break;
        case 2: // delete a range
            // The length stays within what is left: position 3 of 5 bytes removes one or two.
            if (s.size() > 2 && at < s.size())
                s.erase(at, 1 + rng() % qMin<size_t>(8, s.size() - at));
            break;
        case 3: // insert a token
        case 4:
            s.insert(qMin(at, s.size()), kTokens[rng() % (sizeof kTokens / sizeof *kTokens)]);
            break;
        case 5: // duplicate a range
            if (s.size() > 2 && at < s.size()) {
                const std::string part = s.substr(at, 1 + rng() % 16);
                s.insert(at, part);
            }
            break;
        case 6: { // splice with another input
            const std::string &other = g_corpus[rng() % g_corpus.size()];
            if (other.size() > 1)
                s = s.substr(0, qMin(at, s.size())) + other.substr(1 + rng() % (other.size() - 1));
            break;
        }
        default: // change the mode byte
            if (!s.empty())
                s[0] ^= 1;
            break;
        }
        // Checked after each edit, as repeated splicing and duplication would otherwise let corpus
        // entries grow without limit.
        if (s.size() > 4096)
            s.resize(4096);
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 20;
    long runs = 100000;
    unsigned seed = unsigned(std::random_device()());
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (FILE *f = std::fopen(argv[i], "rb")) {
            std::string content;
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                content.append(buf, n);
            std::fclose(f);
            g_corpus.push_back(content);
        }
    }
    // The length is measured from the second byte, because a seed may begin with a zero byte,
    // where strlen would stop at once.
    for (const char *s : kSeeds)
        g_corpus.emplace_back(s, 1 + std::strlen(s + 1));
    std::signal(SIGALRM, onAlarm);
    // The same seed, files and build repeat the same mutations, so a failure can be replayed with
    // --seed.
    std::printf("fuzz_script: seed %u\n", seed);

    std::mt19937 rng(seed);
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    try {
        for (const std::string &s : g_corpus) {
            g_current = s;
            // Restarts the five seconds for each input, replacing the alarm still pending.
            alarm(5);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(s.data()), s.size());
        }
        while (done < runs) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
                break;
            g_current = mutate(rng, g_corpus[rng() % g_corpus.size()]);
            alarm(5);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(g_current.data()), g_current.size());
            ++done;
            // Inputs that got far enough to run are worth mutating further.
            if (g_corpus.size() < 2000 && rng() % 64 == 0)
                g_corpus.push_back(g_current);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fuzz_script: unexpected exception %s on input:\n%s\n", e.what(), g_current.c_str());
        return 1;
    }
    // Cancels the last alarm, which could otherwise fire after the loop.
    alarm(0);
    std::printf("fuzz_script: %ld inputs without a fault\n", done);
    return 0;
}

#endif
