#pragma once
// The program-file registry: for each executable and run-time package of the suite, the products
// it belongs to and the modules it serves, keyed by its file name upper-cased, without folder.
// Product identity (core/nUtil/Produto.h) asks it before reading a file's version information.
//
// The rows of the two programs of this system are built in; the suite's other rows are
// deployment data, read at start-up from "RegistroProgramas.txt" in the program folder when that
// file exists. One row per line, "#" starts a comment line:
//
//   NOME.DO.ARQUIVO|Produto1;Produto2|Modulo1;Modulo2
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"

// A bad registry table: the message names the file and the line.
TARNEX_DECLARE_EXCEPTION(EnRegistroProgramas, Exception)

// One entry of the program-file registry.
class TnArquivoInfo : public TObject {
public:
    TnArquivoInfo(const QString& _AProduto, const QString& _AModulos)
        : Produto(_AProduto), Modulos(_AModulos) {}
    const char* ClassName() const override { return "TnArquivoInfo"; }

    // One product name, or several separated by ";", as written in version information.
    QString Produto;
    // Module identifiers separated by ";" (names of TnPerModulo members); may be empty.
    QString Modulos;
};

class TnRegistroProgramas {
public:
    TnRegistroProgramas() = default;
    TnRegistroProgramas(const TnRegistroProgramas&) = delete;
    TnRegistroProgramas& operator=(const TnRegistroProgramas&) = delete;

    // Adds the entry under NomeArquivo upper-cased; a name already present raises
    // EnRegistroProgramas.
    void Adicionar(const QString& NomeArquivo, const QString& Produto, const QString& Modulos);
    // Adds the rows of a registry table. Raises EnRegistroProgramas naming Arquivo and the line
    // for a file over 1 MiB, a malformed row or a name already present; a missing file adds
    // nothing. Read errors are the file stream's.
    void CarregarArquivo(const QString& Arquivo);

    // The entry of the file name given (upper-cased here; the caller strips the folder).
    std::optional<TnArquivoInfo> Procurar(const QString& NomeArquivo) const;
    int Count() const { return static_cast<int>(FEntradas.size()); }

private:
    std::unordered_map<QString, std::unique_ptr<TnArquivoInfo>> FEntradas;
};

namespace nUtil {

// The file name of the registry table in the program folder.
QString NomeArquivoRegistroProgramas();

// Creates the process-wide registry: the built-in rows ("LORVIK", "PEMTOR"), then the table in
// the program folder.
// Raises (and leaves the registry absent) on a bad table. Replaces a registry already there.
void CriarRegistroProgramas();
// Frees the process-wide registry; lookups then find nothing.
void LiberarRegistroProgramas();
// The process-wide registry, or nullptr when it does not exist. The object stays valid while
// the pointer is held, even if the registry is freed meanwhile.
std::shared_ptr<const TnRegistroProgramas> RegistroProgramas();

}  // namespace nUtil
