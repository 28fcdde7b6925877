#include <QApplication>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Widgets need one QApplication for the whole run. It is made when the tests start, not when they are listed, so
// listing them needs no display at all.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "hoarvale_tests";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
