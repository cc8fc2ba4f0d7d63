// Location numbers: one per program step, shown in failure messages
// ("Error Detected Ref: 53: 205") so that a report points at one place.
// These are the catalog flows' (1xx-4xx); the editor's (5xx) and the merge's
// (6xx) stand beside their code.
#pragma once

namespace wordsets::loc {

constexpr int kCatalogOpen = 101;
constexpr int kCatalogRead = 102;
constexpr int kCatalogMenu = 103;
constexpr int kAddAsk = 201;
constexpr int kAddWriteWordFile = 202;
constexpr int kAddWriteCatalog = 203;
constexpr int kDeleteFile = 302;
constexpr int kDeleteWriteCatalog = 303;
constexpr int kEditOpen = 401;
constexpr int kEditRead = 402;
constexpr int kEditSave = 403;

}  // namespace wordsets::loc
