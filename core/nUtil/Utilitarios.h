#pragma once
// Housekeeping of the utility unit: the registry of shared utility objects released by one call
// at shutdown, the markers around protected blocks, and small helpers without a home of their
// own (temporary names, Variant conversions, byte sizes, a text hash, a record as one line, the
// floating-point control word, the identity of the running program).
//
//   TnProxy* nProxy() {                       // a singleton's access routine
//       static TnProxy* Holder = nullptr;
//       return Holder != nullptr ? Holder : nUtil::CriarUtilitario(Holder);
//   }
#include <QString>
#include <QVariant>
#include <bitset>
#include <type_traits>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TDataSet;

namespace nUtil {

// ---- Utility registry --------------------------------------------------------------------------
// Where a registered object is held: the variable's address and how to set it to nil.
struct TEnderecoUtilitario {
    void* Endereco = nullptr;
    void (*Limpar)(void* Endereco) = nullptr;

    template <class T>
    static TEnderecoUtilitario De(T*& AHolder) {
        return {&AHolder, [](void* Endereco) { *static_cast<T**>(Endereco) = nullptr; }};
    }
};

// A utility whose release can fail: DestruirUtilitarios calls Liberar before deleting it, and
// what Liberar raises is reported as that object's failure (destructors cannot raise).
class IUtilitarioLiberavel {
public:
    virtual void Liberar() = 0;

protected:
    ~IUtilitarioLiberavel() = default;
};

// Registers the object (when not nil and new) with its class name, and the holder (when given
// and new).
void RegistrarUtilitario(TObject* AObjeto, const TEnderecoUtilitario& AHolder = {});
template <class T>
void RegistrarUtilitario(TObject* AObjeto, T*& AHolder) {
    RegistrarUtilitario(AObjeto, TEnderecoUtilitario::De(AHolder));
}
// Forgets the object; its holder stays listed.
void RemoverUtilitario(TObject* AObjeto);

// Creates a T with its parameterless constructor, registers it with the holder and stores it
// there; returns it. A second call for the same holder makes a second object.
template <class T>
T* CriarUtilitario(T*& AHolder) {
    static_assert(std::is_base_of_v<TObject, T>, "utility objects derive from TObject");
    T* Objeto = new T();
    RegistrarUtilitario(Objeto, AHolder);
    AHolder = Objeto;
    return Objeto;
}

// Shutdown of the registry: every listed holder becomes nil; in internal-use mode every
// registered object is freed, failures shown afterwards in one message
// "DestruirUtilitarios:\r\n" + (class + " Erro: " + message) joined by CR LF; outside it the
// objects are only forgotten (the process is ending). A later registration starts a new
// registry. Meant for the end of the program, on the main thread.
void DestruirUtilitarios();

// Markers around dataset creation, SQL execution and the like: they do nothing.
inline void IniciarBlocoProtegido() {}
inline void FinalizarBlocoProtegido() {}

// ---- Client datasets of the test mode ----------------------------------------------------------
// Only while the test mode is on (EhModoTeste); nil is ignored.
void RegistrarClientDataSetTeste(TDataSet* ADataSet);
void RemoverClientDataSetTeste(TDataSet* ADataSet);
// The registered datasets, in registration order.
std::vector<TDataSet*> ClientDataSetsTeste();
// Empties the list (the unit's finalisation, and tests).
void LimparClientDataSetsTeste();

// ---- Temporary names ---------------------------------------------------------------------------
// Creates, exclusively and with mode 0600, the first free file "~" + AExtensao + APrefixo +
// three lower-case hex digits (fff down to 000) + "." + AExtensao in APasta, and returns its
// name without the folder; "failed" when none can be created.
QString GerarNomeArquivoTemp(const QString& APasta, const QString& APrefixo, const QString& AExtensao);
// Creates, exclusively and with mode 0700, the first free folder "~" + APrefixo + three hex
// digits in APasta and returns its name; "failed" when none is free or the creation fails.
QString CriarDiretorioTemp(const QString& APasta, const QString& APrefixo);

// ---- Conversions -------------------------------------------------------------------------------
// Null and text that is no integer give the default.
Integer VarToIntDef(const QVariant& AValor, Integer APadrao);
// Null gives the default; otherwise StrParaFloatDef of the Variant's text.
double VarToFloatDefFormatado(const QVariant& AValor, double APadrao);
// Null and text that is no date and time (current format settings) give the default.
TDateTime VarToDateTimeDef(const QVariant& AValor, TDateTime APadrao);

// The platform's SQL time stamp.
struct TSQLTimeStamp {
    SmallInt Year = 0;
    Word Month = 0;
    Word Day = 0;
    Word Hour = 0;
    Word Minute = 0;
    Word Second = 0;
    Cardinal Fractions = 0;
    friend bool operator==(const TSQLTimeStamp&, const TSQLTimeStamp&) = default;
};
// The moment as an SQL time stamp, fractions 0.
TSQLTimeStamp DataHoraParaSQLTimeStamp(TDateTime AMomento);

// The value as an Integer; outside the Integer range it raises Exception "Int64ToInt: " + the
// value with thousands separators + " não pode ser convertido para inteiro.".
Integer Int64ToInt(Int64 AValor);

// A set of 8-bit characters.
using TConjuntoCaracteres = std::bitset<256>;
// The set of the characters of ATexto (those above 255 are left out).
TConjuntoCaracteres ConjuntoCaracteres(const QString& ATexto);
// True for an empty set; otherwise the character is at most 255 and in the set.
bool CaracterPermitido(QChar ACaracter, const TConjuntoCaracteres& AConjunto);

// The characters from position AInicio up to, not including, AFim (1-based).
QString CopiarIntervalo(const QString& ATexto, Integer AInicio, Integer AFim);

// "1024 bytes", "1 KB", "1,5 MB", "2 GB": up to 1024 in bytes, then KB up to 1 MB, MB up to 1 GB,
// GB above, with at most two decimals (current decimal separator).
QString FormatarTamanhoBytes(Int64 ABytes);

// Each UTF-16 unit in turn: the hash rotated left by 2 bits, xor the unit. "abc" gives 2043.
Cardinal HashTexto(const QString& ATexto);

// The current record: each field's text (FMTBcd fields: the value with as many decimals as the
// field's size; others: the edit text) fitted with blanks to its display width and alignment,
// joined by "|".
QString RegistroParaTexto(TDataSet* ADataSet);

// Bytes allocated, from the memory-report unit's counter (GanchoPegarMemoriaAlocada); 0 while
// it has not installed it.
UInt64 PegarMemoriaAlocada();

// Rounding to nearest and extended precision (x87), exception masks kept, pending
// floating-point exceptions cleared.
void RestaurarControleFPU();

// Whether the service manager of AMaquina can be opened with full access: always True here.
bool PodeAcessarServicos(const QString& AMaquina);

// ---- The running program -----------------------------------------------------------------------
// File names of the suite's other programs (deployment settings, empty by default).
struct TProgramasSuite {
    QString Escrituracao;
    QString Web;
    QString ServidorWebService;
    QString ExecutorJobs;
};
void DefinirProgramasSuite(const TProgramasSuite& AProgramas);
TProgramasSuite ProgramasSuite();
// Compare the running program's file name, ignoring case, with the tax-bookkeeping program,
// the web program, and any of the three server programs (web, web service, job runner).
bool EhProgramaEscrituracao();
bool EhProgramaWeb();
bool EhProgramaServidor();

// Empties the utility registry without freeing anything, the test-mode list and the suite's
// program names (for tests).
void ReiniciarUtilitarios();

}  // namespace nUtil
