#include "platform/qt/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace panyon::qt {

namespace {

bool set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool isThere(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Where fontconfig would look for a configuration of the user's own.
bool userHasConfiguration()
{
    std::filesystem::path config;
    if (set("XDG_CONFIG_HOME")) {
        config = std::getenv("XDG_CONFIG_HOME");
    } else if (set("HOME")) {
        config = std::filesystem::path(std::getenv("HOME")) / ".config";
    }
    if (!config.empty() && (isThere(config / "fontconfig" / "fonts.conf") || isThere(config / "fontconfig" / "conf.d"))) {
        return true;
    }
    if (set("HOME")) {
        const std::filesystem::path home = std::getenv("HOME");
        if (isThere(home / ".fonts.conf") || isThere(home / ".fonts.conf.d")) return true;
    }
    return false;
}

// The system's rendering defaults and its font synthesis: the files of conf.d whose names
// start with 10 to 19 or 90 to 99, in the order fontconfig reads them.
std::vector<std::string> renderingFiles(const std::filesystem::path& confD)
{
    std::vector<std::string> result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(confD, error)) {
        const std::string name = entry.path().filename().string();
        const bool numbered = name.size() > 7 && (name[0] == '1' || name[0] == '9') && name[1] >= '0' && name[1] <= '9';
        if (numbered && name[2] == '-' && name.ends_with(".conf")) {
            result.push_back(entry.path().string());
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Text for an XML attribute or element: a path with &, < or > in it stays what it is.
std::string escaped(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        if (c == '&') result += "&amp;";
        else if (c == '<') result += "&lt;";
        else if (c == '>') result += "&gt;";
        else result += c;
    }
    return result;
}

}  // namespace

std::optional<std::vector<std::string>> ownFontConfiguration(const std::filesystem::path& systemFolder)
{
    if (set("FONTCONFIG_FILE") || set("FONTCONFIG_PATH") || set("FONTCONFIG_SYSROOT") || userHasConfiguration() ||
        isThere(systemFolder / "local.conf")) {
        return std::nullopt;
    }
    return renderingFiles(systemFolder / "conf.d");
}

std::string fontConfigurationText(const std::vector<std::string>& files)
{
    std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    for (const std::string& file : files) {
        text += "  <include ignore_missing=\"yes\">" + escaped(file) + "</include>\n";
    }
    text += "</fontconfig>\n";
    return text;
}

bool useProgramFontConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) return false;
    // The system's fonts.conf, where fontconfig would read it (asked of the new, empty
    // configuration: asking the current one would load the system's); conf.d lies beside it.
    std::optional<std::vector<std::string>> files;
    if (FcChar8* systemFile = FcConfigGetFilename(config, nullptr)) {
        files = ownFontConfiguration(std::filesystem::path(reinterpret_cast<const char*>(systemFile)).parent_path());
        FcStrFree(systemFile);
    }
    bool made = false;
    if (files) {
        const std::string text = fontConfigurationText(*files);
        // FcConfigSetCurrent builds the configuration's (empty) font list and takes a
        // reference of its own.
        // Fontconfig looks again at a configuration's files every 30 seconds and, when one has
        // changed, loads the system's configuration in its place; this one lists no font
        // folder to look at, so it is never looked at again.
        made = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) &&
               FcConfigSetRescanInterval(config, 0) && FcConfigSetCurrent(config);
    }
    FcConfigDestroy(config);
    return made;
}

}  // namespace panyon::qt
