// The names the desktop knows the program by, as the program sets them up, against the
// launcher entry that is installed: the application's desktop file name is the entry's
// name, and its name (the class of every window's WM_CLASS) the entry's StartupWMClass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <fstream>
#include <string>

#include "platform/qt/application_look.h"

namespace {

std::string entryValue(const std::string& path, const std::string& key)
{
    std::ifstream entry(path);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(entry, line)) {
        if (!line.empty() && line.front() == '[') inMainGroup = line == "[Desktop Entry]";
        if (inMainGroup && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

TEST(ApplicationIdentity, TheApplicationIsNamedAsItsLauncherEntry)
{
    int argc = 1;
    char name[] = "application_identity_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    panyon::qt::applyApplicationLook();

    const QFileInfo entry(QString::fromUtf8(PANYON_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.exists()) << PANYON_DESKTOP_ENTRY;
    EXPECT_EQ(QGuiApplication::desktopFileName(), entry.completeBaseName());
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), entryValue(PANYON_DESKTOP_ENTRY, "StartupWMClass"));
    // The entry's icon is the program's icon by name, as installed in the icon theme.
    EXPECT_EQ(entryValue(PANYON_DESKTOP_ENTRY, "Icon"), entry.completeBaseName().toStdString());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
