#pragma once

#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kaze::test {

// Gives each test a fresh resource root of its own under the process's scratch folder and a
// FileUtils singleton created over it, destroyed again afterwards.
class FileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
        ASSERT_NE(scratch, nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        _base = std::filesystem::path(scratch) / name;
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(_base / "res");
        _root = (_base / "res").string() + "/";
        setenv("KAZE_RESOURCE_ROOT", _root.c_str(), 1);
        FileUtils::destroyInstance();
        _files = FileUtils::getInstance();
        ASSERT_NE(_files, nullptr);
    }

    void TearDown() override
    {
        FileUtils::destroyInstance();
        unsetenv("KAZE_RESOURCE_ROOT");
    }

    // Writes a file under the resource root (relative) or anywhere (absolute), making its
    // folders; answers its absolute path.
    std::string put(const std::string& path, const std::string& bytes = "x")
    {
        const std::string full = path.size() > 0 && path[0] == '/' ? path : _root + path;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

    // A folder outside the resource root, for files the test writes by absolute path.
    std::string outside(const std::string& name) const { return (_base / name).string(); }

    std::filesystem::path _base;
    std::string _root;
    FileUtils* _files = nullptr;
};

} // namespace kaze::test
