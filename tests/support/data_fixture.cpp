/*
 * Gives each test a scratch copy of the JSON data to damage. The constructor fills the folder,
 * Edit and Reset change single files in it, LoadError loads the result, and the destructor deletes
 * it.
 */
#include "data_fixture.h"

#include <game/core/game_data.h>

#include <unistd.h>

#include <fstream>

namespace test {

namespace fs = std::filesystem;

DataFixture::DataFixture() {
    // One folder per process and test: ctest runs the cases side by side.
    dir = fs::temp_directory_path() / ("motobrawl-data-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, and copy_file throws on a file left by an earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (auto& entry : fs::directory_iterator(game::DefaultAssetDir()))
        if (entry.path().extension() == ".json") fs::copy_file(entry.path(), dir / entry.path().filename());
}

DataFixture::~DataFixture() { fs::remove_all(dir); }

void DataFixture::Reset(const std::string& file) {
    fs::copy_file(game::DefaultAssetDir() + "/" + file, dir / file, fs::copy_options::overwrite_existing);
}

void DataFixture::Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j;
    {
        // The inner scope closes the file before the same path is opened for writing.
        std::ifstream in(dir / file);
        in >> j;
    }
    change(j);
    std::ofstream(dir / file) << j.dump(2);
}

std::string DataFixture::LoadError() const {
    // Only DataError becomes a message; another exception passes through to the test.
    try {
        game::LoadGameData(dir.string());
    } catch (const game::DataError& e) {
        return e.what();
    }
    return "";
}

}  // namespace test
