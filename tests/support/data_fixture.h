#pragma once
// A private copy of the shipped scene data that a test breaks on purpose, and
// the message loading it gives.

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace test {

class DataFixture : public ::testing::Test {
protected:
    /// Copies every JSON file of the asset folder into a folder of this test's own.
    DataFixture();
    ~DataFixture() override;

    /// Puts the shipped `file` back.
    void Reset(const std::string& file);
    /// Reads `file` of the copy, lets `change` edit it, writes it back.
    void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change);
    /// The message loading the copy stops with, or empty when it loads.
    std::string LoadError() const;

    std::filesystem::path dir;
};

}  // namespace test
