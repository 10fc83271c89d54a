/*
 * Keeps the single hook table, built empty on first use, and raises the missing-editor error.
 */
#include "query/npqClass/npqEditorHooks.h"

#include "viewer/npqUtil.h"

namespace npqEditor {

THooks& Hooks() {
    static THooks Table;
    return Table;
}

void RaiseNoEditor(const QString& What) {
    throw EnpqError(QStringLiteral("Erro: %1 precisa do editor de consultas").arg(What));
}

}  // namespace npqEditor
