// A run that says a failure and goes on to its end ends with the failure status: the same
// run without the failure ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace dendro::e2e {
namespace {

bool shows(const RunResult& r, const std::string& text) {
  return r.output.find(text) != std::string::npos;
}

TEST(failure_status, kalder_ends_with_1_after_a_plot_page_not_saved) {
  Sandbox box;
  box.write_file("s.rwl", similar_series("SITE", 8, 1850, 120));
  box.write_file("f.txt", "s.rwl\n");
  // At the first summary plot: ink colour 42 (PLplot refuses it as the page is drawn) or 9,
  // then the page saved; every later answer the default.
  const auto run = [&box](const std::string& colour) {
    return box.kalder(kPlots + "4\n" + colour + "\ns\npage.ps\n" + std::string(40, '\n'));
  };
  const RunResult failed = run("42");
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_TRUE(shows(failed, "*** page.ps is not saved\n"));
  EXPECT_TRUE(shows(failed, "\"this is the end.\""));
  EXPECT_FALSE(box.exists("page.ps"));
  const RunResult saved = run("9");
  EXPECT_EQ(saved.status, 0) << saved.output;
  EXPECT_TRUE(box.exists("page.ps"));
}

TEST(failure_status, pelliform_ends_with_1_after_a_plot_page_not_saved) {
  Sandbox box;
  box.write_file("s.rwl", similar_series("SITE", 8, 1850, 120));
  // "s" at the first plot page, which is saved under a name of its own.
  std::string answers = "s.rwl\n" + pelliform_defaults();
  answers.replace(answers.find("c\n"), 1, "s");
  const RunResult saved = box.run(PELLIFORM_PATH, answers);
  ASSERT_EQ(saved.status, 0) << saved.output;
  const std::size_t at = saved.output.find(" saved: ");
  ASSERT_NE(at, std::string::npos) << saved.output;
  const std::string page = saved.output.substr(at + 8, saved.output.find('\n', at) - at - 8);
  // A folder in the place of the page: it is not saved, and the run goes on to its end.
  std::filesystem::remove(box.dir() / page);
  std::filesystem::create_directory(box.dir() / page);
  const RunResult failed = box.run(PELLIFORM_PATH, answers);
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_TRUE(shows(failed, "*** " + page + " is not saved: " + page + " is a folder"))
      << failed.output;
  EXPECT_TRUE(shows(failed, "Normal termination of program Pelliform_Version "));
}

}  // namespace
}  // namespace dendro::e2e
