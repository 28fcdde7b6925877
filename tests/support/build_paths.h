#pragma once

// Where this build and its checkout keep what a test program runs or reads. A test program defines only the paths it
// uses, in a file the build writes for it (hoarvale_test's PATHS), so that no other file's compile flags hold a
// checkout's absolute paths and a compiler cache finds those files the same from any checkout.
namespace hoarvale::testing::build {

// The checkout's top folder.
extern const char *const kSourceFolder;
// The build's top folder.
extern const char *const kBuildFolder;
// The folder of the test program itself, with a trailing delimiter.
extern const char *const kTestProgramFolder;
// The command-line program of this build.
extern const char *const kHoarvaleCli;
// The window program of this build.
extern const char *const kKestrune;
// The tool that renders the application's icon, in a build with the window; empty without.
extern const char *const kRenderIcon;
// The sample texture generator of this build.
extern const char *const kMakeSamples;
// The helper that stores numbered settings, for the registry's concurrency test.
extern const char *const kStoreHelper;

}  // namespace hoarvale::testing::build
