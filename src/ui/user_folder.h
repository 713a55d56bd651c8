// The folder in which the window reads kivo.dic and reads and writes kivo.dat.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/io_failure.h"

namespace kivo::ui {

inline constexpr const char* kKivoFileNames[] = {"kivo.dic", "kivo.dat"};

struct FolderEntry {
    // Why kivo cannot start there; nothing has been created anywhere else then.
    std::optional<kivo::core::IoFailure> failure;
    // The user's folder has no kivo.dic, and neither the old folder nor the samples had one to
    // copy. The window's load then makes it empty, and that file must go again, so that the next
    // start copies one.
    bool dictionary_still_missing = false;
};

// Makes `folder` the current folder: the --folder option's DIR, used as it is; or, without one,
// the user's Kivo folder (kivo::cli::UserFolder), made when it is missing. Into the user's
// folder, each of kKivoFileNames that is missing is first copied from the old folder
// (kivo::cli::OldUserFolder) when that has it, else from the first sample folder that has it. A
// copy is written under a temporary name beside its place and renamed into it, so a failed copy
// leaves no file behind and the next start tries again; a file that is there, even a link that
// leads nowhere, is never replaced.
FolderEntry EnterKivoFolder(const std::optional<std::string>& folder);

// After a start whose FolderEntry had dictionary_still_missing: removes the empty kivo.dic that
// the window's load made in the current folder. A file with anything in it stays.
void RemoveDictionaryLeftEmpty();

// "kivo: cannot ACTION PATH: REASON", one line.
std::string FailureLine(const kivo::core::IoFailure& failure);

// Puts the current folder in front of each relative path (an empty one stays empty), so that the
// paths still name the same files once kivo has entered its folder.
void MakeAbsolute(std::vector<std::string>& paths);

}  // namespace kivo::ui
