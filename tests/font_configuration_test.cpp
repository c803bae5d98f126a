// The font configuration the program starts with: when it is its own (decided by the
// environment and the files on disk), that it lists no font of the system, and that it gives
// the faces the program carries the rendering settings the system's configuration gives.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/font_configuration.h"

namespace {

using namespace panyon::qt;
namespace fs = std::filesystem;

// The order matters to Environment, which pairs entry i here with saved_[i] when it puts the
// values back. A variable added to this list is cleared and restored with no other change.
const char* const kVariables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                  "XDG_CONFIG_HOME"};

// Sets the environment a case runs in, and puts back what was there.
class Environment {
public:
    // Copies the value of a variable before unsetting it, since the pointer from getenv need not
    // outlive the change. A case therefore starts with none of these variables set, HOME included,
    // and a test that needs a home folder sets HOME afterwards.
    Environment()
    {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // An empty value is kept as an empty string and an unset variable as nullopt, so the
            // destructor can tell the two apart.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Runs on any way out of the scope, also when a failed ASSERT returns from the test or a loop
    // continues, so one case's variables do not reach the next.
    ~Environment()
    {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

// Creates the missing parent folders first, because an ofstream makes only the file. The content
// is the smallest well-formed fontconfig file, with a root element and no rules.
void touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<fontconfig/>\n";
}

// The process id in the path keeps test programs that run at the same time apart. The folder is
// emptied on every call, so files left by an earlier case, such as local.conf, cannot decide a
// later one.
fs::path scratchFolder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("font_configuration_test." + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(OwnFontConfiguration, IsDecidedByTheEnvironmentAndTheFilesOnDisk)
{
    struct Case {
        const char* name;
        // Called after both folders are filled and HOME is set, so it adds one deviation to an
        // otherwise plain setup.
        std::function<void(const fs::path& system, const fs::path& home)> arrange;
        // Whether ownFontConfiguration is expected to return a list; false means that it returns
        // nullopt and the program stays with the usual configuration.
        bool own;
    };
    // The first case is the baseline. Two others also expect true: an empty FONTCONFIG_FILE counts
    // as not set, and a file in ~/.config does not count once XDG_CONFIG_HOME names another
    // folder.
    const Case cases[] = {
        {"nothing of the user's", [](const fs::path&, const fs::path&) {}, true},
        {"FONTCONFIG_FILE", [](const fs::path&, const fs::path&) { setenv("FONTCONFIG_FILE", "/x/fonts.conf", 1); },
         false},
        {"FONTCONFIG_PATH", [](const fs::path&, const fs::path&) { setenv("FONTCONFIG_PATH", "/x", 1); }, false},
        {"FONTCONFIG_SYSROOT", [](const fs::path&, const fs::path&) { setenv("FONTCONFIG_SYSROOT", "/x", 1); }, false},
        {"an empty FONTCONFIG_FILE", [](const fs::path&, const fs::path&) { setenv("FONTCONFIG_FILE", "", 1); }, true},
        {"~/.config/fontconfig/fonts.conf",
         [](const fs::path&, const fs::path& home) { touch(home / ".config/fontconfig/fonts.conf"); }, false},
        {"~/.config/fontconfig/conf.d",
         [](const fs::path&, const fs::path& home) { fs::create_directories(home / ".config/fontconfig/conf.d"); },
         false},
        {"$XDG_CONFIG_HOME/fontconfig/fonts.conf",
         [](const fs::path&, const fs::path& home) {
             // The user's folder moves to home/elsewhere, so the file made there has to be found
             // through the variable and not through ~/.config.
             setenv("XDG_CONFIG_HOME", (home / "elsewhere").c_str(), 1);
             touch(home / "elsewhere/fontconfig/fonts.conf");
         },
         false},
        {"~/.config when XDG_CONFIG_HOME names another folder",
         [](const fs::path&, const fs::path& home) {
             setenv("XDG_CONFIG_HOME", (home / "elsewhere").c_str(), 1);
             touch(home / ".config/fontconfig/fonts.conf");
         },
         true},
        {"~/.fonts.conf", [](const fs::path&, const fs::path& home) { touch(home / ".fonts.conf"); }, false},
        {"the system's local.conf", [](const fs::path& system, const fs::path&) { touch(system / "local.conf"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed anew for each case, and before HOME is set below, since the constructor
        // clears HOME.
        const Environment environment;
        const fs::path system = scratchFolder("system");
        const fs::path home = scratchFolder("home");
        setenv("HOME", home.c_str(), 1);
        // Only names of two digits, a dash and the ending .conf in the wanted ranges may be
        // picked. 1-short.conf, 110-odd.conf, 11-notes.txt and README fail on their form; 09, 20,
        // 50 and 89 lie just outside or between the ranges.
        for (const char* name : {"README", "09-dirs.conf", "10-yes-antialias.conf", "10-hinting-slight.conf",
                                 "11-lcdfilter-default.conf", "19-last.conf", "1-short.conf", "11-notes.txt",
                                 "110-odd.conf", "20-unhint-small.conf", "50-user.conf", "90-synthetic.conf",
                                 "89-scan.conf"}) {
            touch(system / "conf.d" / name);
        }
        c.arrange(system, home);
        const std::optional<std::vector<std::string>> files = ownFontConfiguration(system);
        ASSERT_EQ(files.has_value(), c.own);
        if (!files) continue;
        // The rendering defaults, 10 to 19, and the synthesis, 90 to 99, in the order
        // fontconfig reads them.
        const std::vector<std::string> expected = {
            (system / "conf.d/10-hinting-slight.conf").string(), (system / "conf.d/10-yes-antialias.conf").string(),
            (system / "conf.d/11-lcdfilter-default.conf").string(), (system / "conf.d/19-last.conf").string(),
            (system / "conf.d/90-synthetic.conf").string()};
        // Comparing the vectors checks the order too: 10-hinting-slight.conf must come before
        // 10-yes-antialias.conf, although the files were created the other way round.
        EXPECT_EQ(*files, expected);
    }
    // An empty name gives a path that ends in a separator, and parent_path takes off just that, so
    // this removes the whole folder of this process with system and home in it.
    fs::remove_all(scratchFolder("").parent_path());
}

TEST(OwnFontConfiguration, TextIncludesEachFileAsItIsNamed)
{
    // The second path holds the characters that XML reserves, so it shows whether paths are
    // escaped before they go into the text.
    const std::string text = fontConfigurationText({"/etc/fonts/conf.d/10-a.conf", "/odd/<&>/11-b.conf"});
    EXPECT_NE(text.find("<include ignore_missing=\"yes\">/etc/fonts/conf.d/10-a.conf</include>"), std::string::npos);
    EXPECT_NE(text.find("<include ignore_missing=\"yes\">/odd/&lt;&amp;&gt;/11-b.conf</include>"), std::string::npos);
    // Without a dir element fontconfig has no folder to scan, which is what keeps the system's
    // fonts out of the list.
    EXPECT_EQ(text.find("<dir"), std::string::npos);
    EXPECT_EQ(text.find("<cachedir"), std::string::npos);
    FcConfig* config = FcConfigCreate();
    // Parsing by fontconfig itself proves that the text is well formed. The two included files
    // need not exist, because ignore_missing lets the load succeed without them.
    EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
    FcConfigDestroy(config);
}

// The settings of a face as the program's text engine reads them from fontconfig.
struct Rendering {
    // -1 means that the prepared pattern held no such value: the FcPatternGet calls leave their
    // output alone when the property is missing.
    FcBool antialias = -1, hinting = -1, autohint = -1, embeddedBitmap = -1, embolden = -1;
    int hintStyle = -1, rgba = -1, lcdFilter = -1;
    // Defaulted, so a setting added to the struct is compared without further work; the stream
    // operator below has to be extended by hand.
    bool operator==(const Rendering&) const = default;
};

// GoogleTest uses this to print both sides when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rendering& r)
{
    return out << "antialias " << r.antialias << " hinting " << r.hinting << " autohint " << r.autohint
               << " embeddedbitmap " << r.embeddedBitmap << " embolden " << r.embolden << " hintstyle " << r.hintStyle << " rgba " << r.rgba
               << " lcdfilter " << r.lcdFilter;
}

// Follows fontconfig's usual steps for a match but skips the search: the face is read from its
// file, so a configuration that lists no fonts can be asked as well.
Rendering renderingOf(FcConfig* config, const fs::path& face, int pixels, int weight, int slant)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.stem().c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    // The configuration's rules come before the defaults, because FcDefaultSubstitute fills in
    // only what the pattern still lacks.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    int count = 0;
    // Gives null when the file cannot be read as a font; the result then keeps -1 in its fields.
    FcPattern* font = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(face.c_str()), 0, nullptr, &count);
    Rendering result;
    if (font != nullptr) {
        // Merges the request with the face and applies the configuration's rules for fonts, so
        // this pattern holds the final settings. It is a new pattern and is destroyed apart from
        // the other two.
        FcPattern* prepared = FcFontRenderPrepare(config, pattern, font);
        FcPatternGetBool(prepared, FC_ANTIALIAS, 0, &result.antialias);
        FcPatternGetBool(prepared, FC_HINTING, 0, &result.hinting);
        FcPatternGetBool(prepared, FC_AUTOHINT, 0, &result.autohint);
        FcPatternGetBool(prepared, FC_EMBEDDED_BITMAP, 0, &result.embeddedBitmap);
        FcPatternGetBool(prepared, FC_EMBOLDEN, 0, &result.embolden);
        FcPatternGetInteger(prepared, FC_HINT_STYLE, 0, &result.hintStyle);
        FcPatternGetInteger(prepared, FC_RGBA, 0, &result.rgba);
        FcPatternGetInteger(prepared, FC_LCD_FILTER, 0, &result.lcdFilter);
        FcPatternDestroy(prepared);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return result;
}

// The system's configuration and the program's own give the carried faces the same
// rendering and synthesis at every size and style the program draws them in.
TEST(OwnFontConfiguration, RendersTheCarriedFacesAsTheSystemsConfigurationDoes)
{
    const Environment environment;
    // An empty home folder keeps the user's own files from changing the system's configuration or
    // making ownFontConfiguration return nullopt.
    setenv("HOME", scratchFolder("home").c_str(), 1);
    FcConfig* system = FcConfigCreate();
    // A null name asks for the default configuration file. Its folder is the one that
    // ownFontConfiguration searches, so both sides start from the same files.
    FcChar8* systemFile = FcConfigGetFilename(system, nullptr);
    ASSERT_NE(systemFile, nullptr);
    const fs::path folder = fs::path(reinterpret_cast<const char*>(systemFile)).parent_path();
    FcStrFree(systemFile);
    ASSERT_TRUE(FcConfigParseAndLoad(system, nullptr, FcTrue));
    const std::optional<std::vector<std::string>> files = ownFontConfiguration(folder);
    ASSERT_TRUE(files.has_value()) << "the system's configuration at " << folder << " has a local.conf";
    FcConfig* own = FcConfigCreate();
    const std::string text = fontConfigurationText(*files);
    ASSERT_TRUE(FcConfigParseAndLoadFromMemory(own, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
    for (const char* name : {"panyon_pgothic.ttf", "panyon_gothic.ttf", "help_brush.ttf"}) {
        const fs::path face = fs::path(PANYON_SOURCE_DIR) / "assets/fonts" / name;
        for (const int pixels : {12, 13, 16, 19, 24, 26, 48, 96}) {
            for (const int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
                for (const int slant : {FC_SLANT_ROMAN, FC_SLANT_ITALIC}) {
                    SCOPED_TRACE(std::string(name) + " " + std::to_string(pixels) + " px weight " +
                                 std::to_string(weight) + " slant " + std::to_string(slant));
                    const Rendering expected = renderingOf(system, face, pixels, weight, slant);
                    // Guards the comparison below: if the face could not be read, both results
                    // would be -1 throughout and compare equal.
                    EXPECT_NE(expected.hintStyle, -1);
                    EXPECT_EQ(renderingOf(own, face, pixels, weight, slant), expected);
                }
            }
        }
    }
    FcConfigDestroy(own);
    FcConfigDestroy(system);
    fs::remove_all(scratchFolder("").parent_path());
}

// Last: it changes fontconfig's current configuration for the rest of the process.
TEST(OwnFontConfiguration, ListsNoFontOfTheSystem)
{
    const Environment environment;
    setenv("HOME", scratchFolder("home").c_str(), 1);
    // Has to come before the queries below, which pass a null configuration and so ask the current
    // one.
    ASSERT_TRUE(useProgramFontConfiguration());
    // Never replaced by the system's on a later look at the files.
    EXPECT_EQ(FcConfigGetRescanInterval(nullptr), 0);
    // A pattern without properties matches any font, so the list would show whatever the current
    // configuration knows.
    FcPattern* any = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* listed = FcFontList(nullptr, any, family);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->nfont, 0);
    FcFontSetDestroy(listed);
    FcObjectSetDestroy(family);
    FcPatternDestroy(any);
    fs::remove_all(scratchFolder("").parent_path());
}

}  // namespace
