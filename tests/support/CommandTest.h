// A fixture for running the kelvane command: a temporary folder of its own per test, files
// written and read in it, and runs that capture the exit status and both output streams.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

struct CommandRun {
    int status = -1;
    std::string out, err;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane_cmd_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Runs `kelvane ARGS` (arguments as a shell would split them).
    CommandRun Kelvane(const std::string& args) const {
        const std::string cmd =
            std::string(KELVANE_CLI_PATH) + " " + args + " > " + Path("stdout") + " 2> " + Path("stderr");
        CommandRun r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read("stdout");
        r.err = Read("stderr");
        return r;
    }

    std::filesystem::path dir_;
};

}  // namespace kvtest
