#pragma once
// The choose-files sheet without widgets: list sections and height, ticking rules, and the
// file or folder a user adds by hand.
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/git/FoundFile.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace KelvorTrevix::ChooseFilesTexts {

// k × 36 + n × 40 + 10 for k kinds and n entries, within 120 and 360.
int listHeight(const std::vector<TrevixKit::FoundFile>& found);
// Ticking an entry: a globals entry first unticks the other globals entries.
void setChosen(ChooseFilesRequest& request, const TrevixKit::FoundFile& entry, bool chosen);
// A path not ending in ".json" (any case) is a Collection v3 folder or file.
bool isV3(const std::string& path);
std::string sectionTitle(TrevixKit::FoundFile::Kind kind);
std::string confirmButton(const ChooseFilesRequest& request);
// The sentence above the list: what to do when nothing was found, else what the choice is. It
// claims nothing about the repository's other files, which the search doesn't look at.
std::string intro(const ChooseFilesRequest& request);

// The entry for a file or folder chosen by hand, or why it can't be added.
std::variant<TrevixKit::FoundFile, std::string> addedByHand(const std::filesystem::path& top, const std::filesystem::path& chosen);
// Adds the entry unless listed, and ticks it.
void addEntry(ChooseFilesRequest& request, const TrevixKit::FoundFile& entry);

} // namespace KelvorTrevix::ChooseFilesTexts
