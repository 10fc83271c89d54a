#pragma once
// The query editor's start-up: it gives the query model its windows (synchronisation window,
// about box, page setup, the record listing printer) through the model's hook table. Programs call it once before running definitions.
namespace npqQueryEditor {
void InstallQueryEditorDialogs();
}  // namespace npqQueryEditor
