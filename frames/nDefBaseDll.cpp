/*
 * Fills a component's list of property names from a text file named after its class, looked up in
 * a fixed order of folders during construction and again on request.
 */
#include "frames/nDefBaseDll.h"

#include <QDir>
#include <QFileInfo>

#include "core/nUtilDll.h"
#include "platform/os/Process.h"

TARNEX_IMPLEMENT_CLASS(TnBaseDef) {}

TnBaseDef::TnBaseDef(TComponent* AOwner, TClass AClass) : TComponent(AOwner) {
    CarregarListaDe(AClass != nullptr ? AClass->ClassName() : StaticClass()->ClassName());
}

TnBaseDef::~TnBaseDef() = default;

void TnBaseDef::SetList(const TStrings* Value) {
    if (Value == nullptr) {
        throw EConvertError(QStringLiteral("Não é possível atribuir nil a TStringList"));
    }
    FList->Assign(*Value);
}

void TnBaseDef::CarregarLista() {
    CarregarListaDe(QString::fromUtf8(ClassName()));
}

void TnBaseDef::CarregarListaDe(const QString& ANomeClasse) {
    // The program folder, then the plug-in folders: never the current folder.
    const QString FileName = ANomeClasse + QStringLiteral(".ign.txt");
    QStringList Pastas{rtl::ProgramFolder()};
    Pastas << nUtilDll::PastasPlugins();
    for (const QString& Pasta : Pastas) {
        const QString Caminho = QDir(Pasta).filePath(FileName);
        // A relative folder is skipped because it would resolve against the current directory.
        if (QDir::isAbsolutePath(Pasta) && QFileInfo(Caminho).isFile()) {
            FList->LoadFromFile(Caminho);
            // The first file found wins; when no folder has one, the list keeps what it held.
            return;
        }
    }
}
