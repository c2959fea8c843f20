#pragma once
// A desktop host started in a fresh temporary folder, with a dialog answerer, for the tests of
// the window on the offscreen platform.

#include "desktop/desktop_host.h"
#include "tests/desktop/dialog_answerer.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <memory>

namespace tq::desktop::test {

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() : inFolder_(folder_.path()) {}

  void SetUp() override {
    host_ = std::make_unique<DesktopHost>();
    host_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_->widget()));
  }

  void TearDown() override {
    host_.reset();
    EXPECT_FALSE(AnyDialogOpen());
    EXPECT_EQ(answerer_.Unexpected(), 0);
  }

  MainWidget& widget() { return host_->widget(); }
  Form& form() { return host_->window().form(); }
  QWidget* control(ControlId id) { return host_->widget().control(id); }
  // The control the keyboard focus is in, as Qt sees it.
  std::optional<ControlId> QtFocus() { return widget().ControlOf(QApplication::focusWidget()); }

  tq::test::TempFolder folder_;
  tq::test::ScopedCurrentFolder inFolder_;
  DialogAnswerer answerer_;
  std::unique_ptr<DesktopHost> host_;
};

}  // namespace tq::desktop::test
