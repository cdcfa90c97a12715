/*
 * Turns argv into a CommandLine in one left-to-right pass, stopping at the first bad argument with
 * a message for the user. Options that take a value pull it through a shared lambda that moves the
 * loop index on, and numbers go through a strict parser. Values are checked for form and range
 * here; nothing is opened or started.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstring>

#include "ui/MainSceneWindows.h"

namespace Kerfuzz::App {

// The ranges and defaults in this text are written by hand. They have to be kept in step with the
// checks in Parse and the initial values in the struct.
const char* CommandLine::Usage() {
    return "Usage: kerfuzz [options]\n"
           "       kerfuzz prefs dump | get KEY | set KEY VALUE | delete KEY\n"
           "       kerfuzz config [--set NAME=VALUE ...]  (asks the online settings sheets as a start\n"
           "                      would and prints every setting in force and where it came from)\n"
           "\n"
           "Options:\n"
           "  --help                 show this text\n"
           "  --headless             no window and no sound; frames advance 1/60 s as fast as possible\n"
           "  --autoplay             an autopilot plays (presses Play, closes windows, leaves results)\n"
           "  --autoplay-skill S     how well the autopilot plays, 0..1 (default 0.7; 0 stands still)\n"
           "  --sessions N           sessions the autopilot plays before the game quits (default 1)\n"
           "  --bots N               bots in a session or level, 0..249 (default: the level config's\n"
           "                         maximum less the player)\n"
           "  --report FILE          one JSON line per level played and per session\n"
           "  --seed N               seed of the random generator (a headless run then repeats)\n"
           "  --data-dir DIR         where preferences, logs and analytics live\n"
           "                         (default $XDG_DATA_HOME/kerfuzz, else ~/.local/share/kerfuzz)\n"
           "  --level ID             open one level (a level id of LevelConfig, or 'sandbox')\n"
           "  --window NAME          open the main menu on one window: MainMenu, Shop, Skins,\n"
           "                         BattlePass, Settings, ConfirmationSkin or None\n"
           "  --frames N             quit after N frames\n"
           "  --screenshot FILE      write a PNG of the last frame (with --frames)\n"
           "  --realtime             pace headless frames to the wall clock\n"
           "  --log-level LEVEL      info, warning or error (default info)\n"
           "  --set NAME=VALUE       override a deployment setting for this run\n"
           "                         (UrlTimeServers=URL1,URL2, AdUrl, RateUsUrl, LocalizationSourceUrl,\n"
           "                          StorePageUrl, PrivacyPolicyUrl, AdSdkKey, InterstitialAdUnitId,\n"
           "                          RewardedAdUnitId, AdNetwork=fill=F,latency=S,close=F,click=F,\n"
           "                          displayfail=F,duration=S,expiry=S,consent=0|1,auto=0|1)\n";
}

namespace {
// Accepts only text that is a number from end to end: "12" passes, while "12x", " 12", "+12" and
// an empty string fail. A value too large for T fails too, and out then keeps its old content.
// std::from_chars ignores the locale, so the decimal separator is a point everywhere.
template <class T>
bool ParseNumber(const char* s, T& out) {
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

constexpr size_t kMaxLevelName = 128;

// Fills out as it goes, so after a false return it may hold the options read before the bad one
// and should not be used. A repeated option overwrites the earlier value, except --set, which adds
// to the list.
bool CommandLine::Parse(int argc, char** argv, CommandLine& out, std::string& error) {
    int i = 1;
    // Moves i on to the value, so the loop's own ++i then steps past it. The next word is taken
    // whatever it looks like: "--report --headless" names a report file called --headless. At the
    // end of argv it sets the error and returns nullptr.
    auto value = [&](const char* flag) -> const char* {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = nullptr;
        if (a == "prefs") {
            // The subcommand: it may follow global options such as --data-dir (but is never the
            // value of one: `--level prefs` names a level), and takes the rest of the line.
            for (int k = i + 1; k < argc; ++k) out.prefs.emplace_back(argv[k]);
            const auto& p = out.prefs;
            // The word count is checked together with the verb, so "get" without a key and "dump"
            // with an extra word are both refused.
            const bool ok = (p.size() == 1 && p[0] == "dump") ||
                            (p.size() == 2 && (p[0] == "get" || p[0] == "delete")) || (p.size() == 3 && p[0] == "set");
            if (!ok) {
                error = "prefs: expected dump, get KEY, set KEY VALUE or delete KEY";
                return false;
            }
            // Putting the subcommand's name in front makes the list non-empty exactly when prefs
            // was given. "prefs set volume 0.5" ends up as prefs, set, volume, 0.5, so the verb is
            // at index 1.
            out.prefs.insert(out.prefs.begin(), "prefs");
            // The rest of the line has been consumed, so global options must come before prefs.
            // The config word only sets a flag, and options after it are still parsed.
            break;
        } else if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--headless") out.headless = true;
        else if (a == "--autoplay") out.autoplay = true;
        else if (a == "--realtime") out.realtime = true;
        else if (a == "config") out.config = true;
        else if (a == "--autoplay-skill") {
            if (!(v = value("--autoplay-skill"))) return false;
            float skill = 0;
            // Written as a negated range so that NaN is refused: from_chars accepts "nan", and
            // every comparison with it is false.
            if (!ParseNumber(v, skill) || !(skill >= 0.0f && skill <= 1.0f))
                return error = "--autoplay-skill: expected a number from 0 to 1", false;
            out.autoplaySkill = skill;
        } else if (a == "--bots") {
            if (!(v = value("--bots"))) return false;
            int bots = 0;
            // Zero is a valid choice and differs from leaving the option out, which keeps the
            // optional empty.
            if (!ParseNumber(v, bots) || bots < 0 || bots > 249) return error = "--bots: expected a number from 0 to 249", false;
            out.bots = bots;
        } else if (a == "--report") {
            if (!(v = value("--report"))) return false;
            out.report = v;
            if (out.report.empty()) return error = "--report: expected a file", false;
        } else if (a == "--sessions") {
            if (!(v = value("--sessions"))) return false;
            // Parsed straight into the field, so a number below 1 is already stored when the error
            // is returned.
            if (!ParseNumber(v, out.sessions) || out.sessions < 1) return error = "--sessions: expected a positive number", false;
        } else if (a == "--seed") {
            if (!(v = value("--seed"))) return false;
            // Being unsigned, it takes the full 64-bit range, and from_chars refuses a minus sign
            // for it.
            uint64_t s = 0;
            if (!ParseNumber(v, s)) return error = "--seed: expected a number", false;
            out.seed = s;
        } else if (a == "--frames") {
            if (!(v = value("--frames"))) return false;
            long n = 0;
            // Zero is accepted here; only negative counts and malformed text are refused.
            if (!ParseNumber(v, n) || n < 0) return error = "--frames: expected a number", false;
            out.frames = n;
        } else if (a == "--data-dir") {
            if (!(v = value("--data-dir"))) return false;
            out.dataDir = v;
        } else if (a == "--level") {
            if (!(v = value("--level"))) return false;
            out.level = v;
            // Ids and scene names are short words; a longer one can't name a level (nor a file).
            if (out.level.empty() || out.level.size() > kMaxLevelName)
                return error = "--level: expected a level id of 1 to " + std::to_string(kMaxLevelName) + " characters",
                       false;
        } else if (a == "--window") {
            if (!(v = value("--window"))) return false;
            out.window = v;
            // The parsed type is thrown away: the call only tests the name early, and the text
            // itself is what is stored.
            if (UI::MainSceneWindows type; !UI::TryParse(out.window, type)) {
                error = "--window: unknown window '" + out.window + "'";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!(v = value("--screenshot"))) return false;
            out.screenshot = v;
        } else if (a == "--log-level") {
            if (!(v = value("--log-level"))) return false;
            out.logLevel = v;
            // The comparison is exact, so "Info" is refused.
            if (out.logLevel != "info" && out.logLevel != "warning" && out.logLevel != "error")
                return error = "--log-level: expected info, warning or error", false;
        } else if (a == "--set") {
            if (!(v = value("--set"))) return false;
            const std::string kv = v;
            const size_t eq = kv.find('=');
            // Splits at the first equals sign, so the value may contain more of them:
            // "AdNetwork=fill=1,close=0" gives the name AdNetwork and the value "fill=1,close=0".
            // "NAME=" is accepted with an empty value, while "=VALUE" is refused for want of a
            // name. Whether the name is a known setting isn't checked here.
            if (eq == std::string::npos || eq == 0) return error = "--set: expected NAME=VALUE", false;
            out.settings.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else {
            // Stray words end up here as well as misspelt options, since prefs and config are the
            // only bare words known.
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    // --help doesn't cut parsing short, so a bad argument after it still makes the call fail.
    return true;
}

}  // namespace Kerfuzz::App
