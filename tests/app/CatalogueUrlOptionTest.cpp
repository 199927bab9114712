// The --catalogue-url option: it takes the address as given (MoreApps trims and checks it
// when it fetches), works with and without --headless, and needs a value.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

TEST(CatalogueUrlOption, TakesTheAddressInBothModes) {
  for (bool headless : {false, true}) {
    std::vector<std::string> args = {"--catalogue-url", "http://127.0.0.1:8765"};
    if (headless) args.insert(args.begin(), "--headless");
    app::ParseResult p = app::parseCommandLine(args);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.catalogueUrl, "http://127.0.0.1:8765");
  }
  EXPECT_EQ(app::parseCommandLine({}).options.catalogueUrl, "");
}

TEST(CatalogueUrlOption, NeedsANonBlankValue) {
  for (auto args : {std::vector<std::string>{"--catalogue-url"},
                    std::vector<std::string>{"--catalogue-url", "  "}}) {
    EXPECT_NE(app::parseCommandLine(args).error.find("--catalogue-url takes"), std::string::npos);
  }
}

}  // namespace
