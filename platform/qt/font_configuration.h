// The font configuration the program starts with. It carries every face it draws in
// (font_substitution.h), so it has no use for the system's font list, and reading that
// list and the system's whole fontconfig configuration is most of what the first window's
// first paint costs. Before the QApplication is made, the program gives fontconfig a
// configuration of its own, made in memory: no font folders, no cache, and the system's
// rendering defaults and font synthesis (antialiasing, hinting, subpixel order, LCD
// filter; synthetic bold and oblique: the files numbered 10 to 19 and 90 to 99 in the
// conf.d beside the system's fonts.conf, as fontconfig's conventions number them), so the
// letters are drawn as the full configuration would draw them. The rules between those
// concern fonts by name, which the program's own faces do not answer to.
//
// It leaves the system's configuration in place wherever the letters could be drawn
// otherwise: when FONTCONFIG_FILE, FONTCONFIG_PATH or FONTCONFIG_SYSROOT is set, when the
// user has a fontconfig configuration of their own, or when the system has a local.conf.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace panyon::qt {

// The rendering files the program's own configuration includes, given the folder of the
// system's fonts.conf; nothing when the system's configuration must stay. Decides from
// the environment and the files on disk, and reads no configuration.
std::optional<std::vector<std::string>> ownFontConfiguration(const std::filesystem::path& systemFolder);

// The configuration's text for the chosen rendering files.
std::string fontConfigurationText(const std::vector<std::string>& renderingFiles);

// Call before the QApplication is made. Returns true when fontconfig now runs on the
// program's own configuration.
bool useProgramFontConfiguration();

}  // namespace panyon::qt
