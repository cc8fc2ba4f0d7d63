// Location numbers: one per program step, shown in failure messages
// ("Error Detected Ref: 53: 205") so that a report points at one place.
#pragma once

namespace wordsets::loc {

constexpr int kCatalogOpen = 101;
constexpr int kCatalogRead = 102;
constexpr int kCatalogMenu = 103;
constexpr int kAddAsk = 201;
constexpr int kAddWriteWordFile = 202;
constexpr int kAddWriteCatalog = 203;
constexpr int kDeleteAsk = 301;
constexpr int kDeleteFile = 302;
constexpr int kDeleteWriteCatalog = 303;
constexpr int kEditOpen = 401;
constexpr int kEditRead = 402;
constexpr int kEditSave = 403;
constexpr int kEditorKey = 501;
constexpr int kEditorWriteBack = 502;
constexpr int kEditorCommand = 503;
constexpr int kMergeOpen = 601;
constexpr int kMergeRead = 602;
constexpr int kRestartSave = 701;

}  // namespace wordsets::loc
