#pragma once

#include <map>
#include <string>

// The keys the tests write into the real registry on Windows; elsewhere the registry lives in hive files and this
// declares nothing.
namespace hoarvale::testing {

#ifdef _WIN32
enum class TestRoot { CurrentUser, LocalMachine, Both };
// Deletes the keys the tests write below the root.
void ClearTestKeys(TestRoot root);
// True when the program runs under Wine rather than on Windows itself.
bool UnderWine();
// Adds every key and value below the keys the tests use to the snapshot, a line each, so a test can show that
// nothing changed there.
void SnapshotTestKeys(std::map<std::string, std::string> &snapshot);
#endif

}  // namespace hoarvale::testing
