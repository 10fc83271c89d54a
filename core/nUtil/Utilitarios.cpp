/*
 * Keeps three process-wide stores, each behind its own mutex: the utility registry, the test-mode
 * dataset list and the suite's program names; small helpers for names, conversions and text stand
 * beside them. Objects enter the registry through RegistrarUtilitario and leave it singly or all
 * together in DestruirUtilitarios, which takes the lists out under the lock and frees outside it.
 * Datasets are listed without ownership, so each has to be removed before it is destroyed. The
 * program tests can answer true only after DefinirProgramasSuite has supplied the names.
 */
#include "core/nUtil/Utilitarios.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <limits>
#include <mutex>
#include <utility>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtil/Textos.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtil {

namespace {

// ---- Utility registry ----------------------------------------------------------------------
struct TUtilitario {
    TObject* Objeto;
    // Copied at registration, so the failure report need not ask an object whose Liberar has just
    // thrown.
    QString Classe;
};
struct TRegistro {
    std::mutex Trava;
    std::vector<TUtilitario> Objetos;
    std::vector<TEnderecoUtilitario> Holders;
};
TRegistro& Registro() {
    // Built on the first call, so a registration made during static initialisation of another unit
    // finds it ready whatever the order.
    static TRegistro Estado;
    return Estado;
}

// Rethrows the exception being handled to sort it by type, so it may be called only inside a catch
// handler; with none in flight, the bare throw ends the process.
QString MensagemDaExcecao() {
    try {
        throw;
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("Exceção desconhecida");
    }
}

// ---- Test-mode list ------------------------------------------------------------------------
struct TListaTeste {
    std::mutex Trava;
    std::vector<TDataSet*> DataSets;
};
TListaTeste& ListaTeste() {
    static TListaTeste Estado;
    return Estado;
}

// ---- The suite's programs ------------------------------------------------------------------
struct TProgramas {
    std::mutex Trava;
    TProgramasSuite Nomes;
};
TProgramas& Programas() {
    static TProgramas Estado;
    return Estado;
}

// The folder is dropped before comparing, so "/opt/app/Web" matches "web". The empty test keeps an
// unset program name from matching.
bool EhOPrograma(const QString& ANome) {
    return !ANome.isEmpty() &&
           QFileInfo(rtl::ParamStr(0)).fileName().compare(ANome, Qt::CaseInsensitive) == 0;
}

// ---- Temporary names -----------------------------------------------------------------------
QString Falhou() {
    // Callers must compare with this text, as no exception is raised. It can't be mistaken for a
    // generated name, since those begin with "~".
    return QStringLiteral("failed");
}

QString Caminho(const QString& APasta, const QString& ANome) {
    return rtl::IncludeTrailingPathDelimiter(APasta) + ANome;
}

// Pads with zeros to three digits: 10 gives "00a", 4095 gives "fff".
QString Hex3(int N) {
    return QStringLiteral("%1").arg(N, 3, 16, QLatin1Char('0'));
}

}  // namespace

// ---- Utility registry --------------------------------------------------------------------------
void RegistrarUtilitario(TObject* AObjeto, const TEnderecoUtilitario& AHolder) {
    TRegistro& R = Registro();
    const std::lock_guard Guarda(R.Trava);
    // A second entry for the same object would make DestruirUtilitarios delete it twice. Object
    // and holder are tested separately, so a known object can still bring in a new holder.
    if (AObjeto != nullptr && std::none_of(R.Objetos.begin(), R.Objetos.end(),
                                           [&](const TUtilitario& U) { return U.Objeto == AObjeto; }))
        R.Objetos.push_back({AObjeto, QString::fromUtf8(AObjeto->ClassName())});
    if (AHolder.Endereco != nullptr &&
        std::none_of(R.Holders.begin(), R.Holders.end(),
                     [&](const TEnderecoUtilitario& H) { return H.Endereco == AHolder.Endereco; }))
        R.Holders.push_back(AHolder);
}

// Nothing is freed here. Code that deletes a registered object itself has to call this, or
// DestruirUtilitarios would delete it again. The holder is still written to at shutdown, so its
// variable must live until then.
void RemoverUtilitario(TObject* AObjeto) {
    TRegistro& R = Registro();
    const std::lock_guard Guarda(R.Trava);
    std::erase_if(R.Objetos, [&](const TUtilitario& U) { return U.Objeto == AObjeto; });
}

void DestruirUtilitarios() {
    std::vector<TUtilitario> Objetos;
    std::vector<TEnderecoUtilitario> Holders;
    {
        TRegistro& R = Registro();
        const std::lock_guard Guarda(R.Trava);
        // The lists are taken out under the lock and worked on without it: a Liberar or a
        // destructor that calls RemoverUtilitario would otherwise deadlock, as std::mutex is not
        // recursive.
        Objetos.swap(R.Objetos);
        Holders.swap(R.Holders);
    }
    // The holders are cleared before the first delete, so a destructor that reads one finds nil
    // and not a pointer to a freed object.
    for (const TEnderecoUtilitario& H : Holders)
        H.Limpar(H.Endereco);
    if (!EhUsoInterno())
        return;
    QString Erros;
    for (const TUtilitario& U : Objetos) {
        try {
            // The cast asks the object's real class for the interface and gives null for a utility
            // without it. What Liberar throws is collected, and the delete below still runs, so
            // one failure doesn't keep the remaining objects from being freed.
            if (auto* Liberavel = dynamic_cast<IUtilitarioLiberavel*>(U.Objeto))
                Liberavel->Liberar();
        } catch (...) {
            ConcatenarComSeparador(Erros, U.Classe + QStringLiteral(" Erro: ") + MensagemDaExcecao(),
                                   QStringLiteral("\r\n"));
        }
        delete U.Objeto;
    }
    if (!Erros.isEmpty())
        rtl::ShowMessage(QStringLiteral("DestruirUtilitarios:\r\n") + Erros);
}

// ---- Client datasets of the test mode ----------------------------------------------------------
void RegistrarClientDataSetTeste(TDataSet* ADataSet) {
    if (ADataSet == nullptr || !EhModoTeste())
        return;
    TListaTeste& L = ListaTeste();
    const std::lock_guard Guarda(L.Trava);
    if (std::find(L.DataSets.begin(), L.DataSets.end(), ADataSet) == L.DataSets.end())
        L.DataSets.push_back(ADataSet);
}

void RemoverClientDataSetTeste(TDataSet* ADataSet) {
    if (!EhModoTeste())
        return;
    TListaTeste& L = ListaTeste();
    const std::lock_guard Guarda(L.Trava);
    std::erase(L.DataSets, ADataSet);
}

std::vector<TDataSet*> ClientDataSetsTeste() {
    TListaTeste& L = ListaTeste();
    const std::lock_guard Guarda(L.Trava);
    // Returns a copy made under the lock, so the caller can walk it while other threads register;
    // the pointers still belong to whoever created the datasets.
    return L.DataSets;
}

void LimparClientDataSetsTeste() {
    TListaTeste& L = ListaTeste();
    const std::lock_guard Guarda(L.Trava);
    L.DataSets.clear();
}

// ---- Temporary names ---------------------------------------------------------------------------
QString GerarNomeArquivoTemp(const QString& APasta, const QString& APrefixo, const QString& AExtensao) {
    // Tries 4096 names. With prefix "ab" and extension "tmp" the first is "~tmpabfff.tmp", the
    // next "~tmpabffe.tmp".
    for (int N = 4095; N >= 0; --N) {
        const QString Nome = u'~' + AExtensao + APrefixo + Hex3(N) + u'.' + AExtensao;
        // O_EXCL makes the test for a free name and the creation one step, so two processes can't
        // both get the same name, as they could with a separate exists check.
        const int Descritor = ::open(QFile::encodeName(Caminho(APasta, Nome)).constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Descritor >= 0) {
            ::close(Descritor);
            // The empty file stays on disk to reserve the name; removing it is left to the caller.
            return Nome;
        }
        // Only a taken name is worth another try. A missing folder or a refused permission would
        // fail for the other numbers too, so the search ends at once.
        if (errno != EEXIST)
            return Falhou();
    }
    return Falhou();
}

QString CriarDiretorioTemp(const QString& APasta, const QString& APrefixo) {
    for (int N = 4095; N >= 0; --N) {
        const QString Nome = u'~' + APrefixo + Hex3(N);
        // mkdir fails when the name exists, so it needs no extra flag to be exclusive.
        if (::mkdir(QFile::encodeName(Caminho(APasta, Nome)).constData(), 0700) == 0)
            return Nome;
        if (errno != EEXIST)
            return Falhou();
    }
    return Falhou();
}

// ---- Conversions -------------------------------------------------------------------------------
Integer VarToIntDef(const QVariant& AValor, Integer APadrao) {
    if (rtl::VarIsNull(AValor))
        return APadrao;
    // The conversion goes through the text, so a fractional value such as 2.5 gives the default
    // and is not rounded.
    return rtl::StrToIntDef(rtl::VarToStr(AValor), APadrao);
}

double VarToFloatDefFormatado(const QVariant& AValor, double APadrao) {
    if (rtl::VarIsNull(AValor))
        return APadrao;
    return StrParaFloatDef(rtl::VarToStr(AValor), APadrao);
}

TDateTime VarToDateTimeDef(const QVariant& AValor, TDateTime APadrao) {
    if (rtl::VarIsNull(AValor))
        return APadrao;
    TDateTime Resultado;
    return rtl::TryStrToDateTime(rtl::VarToStr(AValor), Resultado) ? Resultado : APadrao;
}

TSQLTimeStamp DataHoraParaSQLTimeStamp(TDateTime AMomento) {
    Word Ano = 0, Mes = 0, Dia = 0, Hora = 0, Minuto = 0, Segundo = 0, Milissegundo = 0;
    rtl::DecodeDateTime(AMomento, Ano, Mes, Dia, Hora, Minuto, Segundo, Milissegundo);
    return {static_cast<SmallInt>(Ano), Mes, Dia, Hora, Minuto, Segundo, 0};
}

Integer Int64ToInt(Int64 AValor) {
    // Both limits pass; 2147483648 is the first positive value to be refused.
    if (AValor >= std::numeric_limits<Integer>::min() && AValor <= std::numeric_limits<Integer>::max())
        return static_cast<Integer>(AValor);
    // Exact digits: a double would round values above 2^53.
    const QString Digitos =
        QString::number(AValor < 0 ? -static_cast<quint64>(AValor) : static_cast<quint64>(AValor));
    QString Texto;
    const QChar Milhar = rtl::FormatSettings().ThousandSeparator;
    for (qsizetype I = 0; I < Digitos.size(); ++I) {
        if (I > 0 && (Digitos.size() - I) % 3 == 0 && !Milhar.isNull())
            Texto += Milhar;
        Texto += Digitos[I];
    }
    // The digits come from the unsigned magnitude, which can hold even the lowest Int64, so the
    // sign is added last and doesn't disturb the grouping.
    if (AValor < 0)
        Texto.prepend(u'-');
    throw Exception(QStringLiteral("Int64ToInt: ") + Texto +
                    QStringLiteral(" não pode ser convertido para inteiro."));
}

TConjuntoCaracteres ConjuntoCaracteres(const QString& ATexto) {
    TConjuntoCaracteres Conjunto;
    // bitset::set throws for a position of 256 or more, hence the test before it.
    for (const QChar C : ATexto)
        if (C.unicode() <= 255)
            Conjunto.set(C.unicode());
    return Conjunto;
}

bool CaracterPermitido(QChar ACaracter, const TConjuntoCaracteres& AConjunto) {
    // The range test has to come first, because test() throws for a position beyond the set.
    return AConjunto.none() || (ACaracter.unicode() <= 255 && AConjunto.test(ACaracter.unicode()));
}

QString CopiarIntervalo(const QString& ATexto, Integer AInicio, Integer AFim) {
    // Copy takes a length, not an end: from 2 to 5 it copies 3 characters, so "abcdef" gives
    // "bcd".
    return rtl::Copy(ATexto, AInicio, AFim - AInicio);
}

QString FormatarTamanhoBytes(Int64 ABytes) {
    constexpr Int64 KB = 1024;
    constexpr Int64 MB = 1024 * KB;
    constexpr Int64 GB = 1024 * MB;
    const double N = static_cast<double>(ABytes);
    // The comparisons are strict, so an exact limit stays in the smaller unit: 1048576 bytes give
    // 1024 KB, while 1572864 bytes give 1.5 in MB.
    if (ABytes > GB)
        return rtl::FormatFloat(QStringLiteral("#.## GB"), N / GB);
    if (ABytes > MB)
        return rtl::FormatFloat(QStringLiteral("#.## MB"), N / MB);
    if (ABytes <= KB)
        return rtl::FormatFloat(QStringLiteral("#.## bytes"), N);
    return rtl::FormatFloat(QStringLiteral("#.## KB"), N / KB);
}

Cardinal HashTexto(const QString& ATexto) {
    // Trace for "abc": 97; then 97 rotated is 388, xor 98 is 486; then 1944, xor 99 is 2043. An
    // empty text gives 0, and the rotation makes the order of the characters count.
    Cardinal H = 0;
    for (const QChar C : ATexto)
        H = ((H << 2) | (H >> 30)) ^ C.unicode();
    return H;
}

// Reads the dataset's present position without moving it; ADataSet must not be null, as it is used
// unchecked.
QString RegistroParaTexto(TDataSet* ADataSet) {
    QString Linha;
    const TFields* Campos = ADataSet->Fields();
    for (Integer I = 0; I < Campos->Count(); ++I) {
        const TField* Campo = Campos->Fields(I);
        QString Texto;
        // A size of 2 gives the format "0.00". A null value leaves the text empty, and the column
        // is still filled to its width so that later columns keep their place.
        if (Campo->DataType() == ftFMTBcd) {
            if (!Campo->IsNull())
                Texto = rtl::FormatBcd(QStringLiteral("0.") + QString(Campo->Size(), u'0'), Campo->AsBCD());
        } else {
            Texto = Campo->Text();
        }
        ConcatenarComSeparador(Linha,
                               PreencherTexto(QStringLiteral(" "), Texto, Campo->DisplayWidth(),
                                              static_cast<Integer>(Campo->Alignment())),
                               QStringLiteral("|"));
    }
    return Linha;
}

UInt64 PegarMemoriaAlocada() {
    return GanchoPegarMemoriaAlocada();
}

void RestaurarControleFPU() {
#if defined(__i386__) || defined(__x86_64__)
    // x87: precision and rounding bits cleared, then extended precision; masks untouched.
    unsigned short Controle = 0;
    __asm__ volatile("fnstcw %0" : "=m"(Controle));
    // The mask clears bits 8 to 11 and 0x0300 sets the two precision bits: 0x027F becomes 0x037F,
    // with the low byte that holds the exception masks unchanged.
    Controle = static_cast<unsigned short>((Controle & ~0x0F00u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(Controle));
#endif
    // Needed besides the x87 word, which doesn't govern SSE arithmetic; on other processors it is
    // the only rounding step.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

bool PodeAcessarServicos(const QString&) {
    return true;
}

// ---- The running program -----------------------------------------------------------------------
void DefinirProgramasSuite(const TProgramasSuite& AProgramas) {
    TProgramas& P = Programas();
    const std::lock_guard Guarda(P.Trava);
    // Replaces all the names together; a field left empty in AProgramas makes its program test
    // false.
    P.Nomes = AProgramas;
}

TProgramasSuite ProgramasSuite() {
    TProgramas& P = Programas();
    const std::lock_guard Guarda(P.Trava);
    return P.Nomes;
}

bool EhProgramaEscrituracao() {
    return EhOPrograma(ProgramasSuite().Escrituracao);
}

bool EhProgramaWeb() {
    return EhOPrograma(ProgramasSuite().Web);
}

bool EhProgramaServidor() {
    // One copy serves the three comparisons, so a DefinirProgramasSuite on another thread can't
    // mix old and new names in one answer.
    const TProgramasSuite Nomes = ProgramasSuite();
    return EhOPrograma(Nomes.Web) || EhOPrograma(Nomes.ServidorWebService) || EhOPrograma(Nomes.ExecutorJobs);
}

void ReiniciarUtilitarios() {
    {
        // The inner block releases this lock before the calls below take theirs, so no two are
        // held together. Holder variables are not set to nil here and keep pointing at their
        // objects.
        TRegistro& R = Registro();
        const std::lock_guard Guarda(R.Trava);
        R.Objetos.clear();
        R.Holders.clear();
    }
    LimparClientDataSetsTeste();
    DefinirProgramasSuite({});
}

}  // namespace nUtil
