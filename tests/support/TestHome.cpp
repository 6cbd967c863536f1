// Each unit, whisper and views test runs with a home folder of its own: before main() starts,
// HOME and the XDG base folders point into a fresh temporary folder, which is removed again when
// the program ends. So none of these tests (nor anything they start) reads or writes the settings,
// models, login items or caches of whoever runs the tests, however a test builds its objects. (The
// end-to-end tests run with the headless desktop's home, which scripts/in-desktop.sh sets.)
//
// A test program started by a test program (in a mode of its own, say) finds its parent's home
// named in PARLOVA_TEST_HOME and lives in it as it stands: a home of its own would be left behind
// by a child that is killed, as some are on purpose, and the parent removes its home itself. It
// takes that home only where the variable names a test home and HOME is that folder: a variable
// left exported in a shell, or handed on by a program that gave its child another HOME, names no
// parent's home.
//
// Compiled into each test executable itself (not kept in the support library), so that the linker
// cannot leave it out.
#include "TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestHome {
public:
    TestHome()
    {
        if (livesInParentsHome())
            return;
        std::error_code error;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + namePrefix + "XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("parlova tests: cannot make a home folder");
            std::abort();
        }
        m_path = pattern;
        ::setenv(homeVariable, m_path.c_str(), 1);
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", ""},
            {"XDG_CONFIG_HOME", "/.config"},
            {"XDG_DATA_HOME", "/.local/share"},
            {"XDG_CACHE_HOME", "/.cache"},
            {"XDG_STATE_HOME", "/.local/state"},
        };
        for (const auto& [variable, folder] : folders) {
            const std::string path = m_path + folder;
            std::filesystem::create_directories(path, error);
            ::setenv(variable, path.c_str(), 1);
        }
        // A test program ends through its entry point, where no static object is destroyed.
        atTestProgramEnd([path = m_path] { remove(path); });
    }

    ~TestHome()
    {
        if (!m_path.empty())
            remove(m_path);
    }

    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

private:
    // Names the home for the test programs this one starts.
    static constexpr const char* homeVariable = "PARLOVA_TEST_HOME";
    static constexpr const char* namePrefix = "parlova-test-home-";

    static bool livesInParentsHome()
    {
        const char* parents = std::getenv(homeVariable);
        const char* home = std::getenv("HOME");
        if (!parents || !home)
            return false;
        const std::filesystem::path path(parents);
        std::error_code error;
        return path.filename().string().starts_with(namePrefix) && std::filesystem::is_directory(path, error)
               && std::filesystem::equivalent(path, home, error);
    }

    static void remove(const std::string& path)
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }

    std::string m_path;
};

const TestHome testHome;

} // namespace
