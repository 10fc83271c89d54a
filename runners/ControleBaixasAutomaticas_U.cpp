/*
 * Collects occurrence filters in one control per routine name and hands them over as a batch to
 * the write-off or reopen handler of a single action object. AddFiltroBaixa keeps out filters
 * equal to one already held, and both public operations run through Entregar, which shows, logs
 * and delivers the batch before emptying the list. The table of controls and the action pointer
 * are static state shared by the program. A handler has to be set on the action before the
 * delivery: with none set, the batch is logged and then dropped.
 */
#include "runners/ControleBaixasAutomaticas_U.h"

#include <QHash>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "platform/rtl/DateTime.h"
#include "ui/nMessageDlg_U.h"

namespace {

// Name to control (case-sensitive); the controls are owned by the utility registry.
QHash<QString, TControleBaixasAutomaticas*>& Controles() {
    static QHash<QString, TControleBaixasAutomaticas*> Dic;
    return Dic;
}

TnAcaoOcorrencia* AcaoOcorrencia = nullptr;

// Missing and 0 compare as equal, so a filter with CodigoEstab Null and one with 0 are the same
// filter although FiltroParaTexto prints them differently. Null against 12 gives -1.
template <class T>
int Diferenca(const Nullable<T>& A, const Nullable<T>& B) {
    const auto VA = A.GetValueOrDefault();
    const auto VB = B.GetValueOrDefault();
    return VA < VB ? -1 : (VB < VA ? 1 : 0);
}

QString TextoInteiro(const Nullable<Integer>& V) {
    return V.HasValue() ? QString::number(V.FValue) : QStringLiteral("Null");
}

// Only the day is printed, while Diferenca compares the whole value, so two filters that differ in
// time of day can look identical in the log.
QString TextoData(const Nullable<TDateTime>& V) {
    return V.HasValue() ? rtl::FormatDateTime(QStringLiteral("yyyymmdd"), V.FValue) : QStringLiteral("Null");
}

}  // namespace

int TComparerFiltro::Compare(const TFiltroBaixaAutomatica& Left, const TFiltroBaixaAutomatica& Right) {
    // QString::compare promises only a sign, hence the reduction to -1 or 1.
    if (const int C = QString::compare(Left.NomeInterno, Right.NomeInterno, Qt::CaseInsensitive); C != 0) {
        return C < 0 ? -1 : 1;
    }
    // The order of this list is the precedence: company 1 with establishment 9 comes before
    // company 2 with establishment 1, because the company decides first.
    for (const int C :
         {Diferenca(Left.CodigoEmpresa, Right.CodigoEmpresa), Diferenca(Left.CodigoEstab, Right.CodigoEstab),
          Diferenca(Left.CodigoImposto, Right.CodigoImposto),
          Diferenca(Left.VariacaoImposto, Right.VariacaoImposto),
          Diferenca(Left.DataVencimento, Right.DataVencimento),
          Diferenca(Left.CompetenciaInicial, Right.CompetenciaInicial),
          Diferenca(Left.CompetenciaFinal, Right.CompetenciaFinal)}) {
        if (C != 0) {
            return C;
        }
    }
    return 0;
}

TControleBaixasAutomaticas* TControleBaixasAutomaticas::GetInstance(const QString& _ANomeInterno) {
    auto& Dic = Controles();
    // This lookup respects case while Compare does not: "Folha" and "FOLHA" get separate controls,
    // yet count as the same name within one list.
    auto It = Dic.find(_ANomeInterno);
    if (It == Dic.end()) {
        auto* Controle = new TControleBaixasAutomaticas();
        // The registry owns the control; the table keeps a bare pointer, which callers must not
        // delete.
        nUtil::RegistrarUtilitario(Controle);
        It = Dic.insert(_ANomeInterno, Controle);
    }
    return It.value();
}

void TControleBaixasAutomaticas::AddFiltroBaixa(const TFiltroBaixaAutomatica& _AFiltroBaixar) {
    TFiltroBaixaAutomatica Copia = _AFiltroBaixar;
    // The name is forced before the duplicate test, on the copy, so the caller's filter stays as
    // it was. With "Folha" fixed, two filters that differ only in their names leave one entry.
    if (!FNomeInternoFixo.isEmpty()) {
        Copia.NomeInterno = FNomeInternoFixo;
    }
    // The filter already held stays. A newcomer that differs only in Modulo or in the letter case
    // of the name is dropped.
    for (const TFiltroBaixaAutomatica& F : FLstFiltros) {
        if (TComparerFiltro::Compare(F, Copia) == 0) {
            return;
        }
    }
    FLstFiltros.push_back(std::move(Copia));
}

void TControleBaixasAutomaticas::LimparListaFiltros() {
    FLstFiltros.clear();
    // Entregar ends here too, so a fixed name lasts for one delivery and must be set again for the
    // next.
    FNomeInternoFixo.clear();
}

void TControleBaixasAutomaticas::BaixarOcorrencias(TnTamsaBaixasAutomaticaAcao _AAcao,
                                                   const QString& _ANomeInterno) {
    Entregar(_AAcao, _ANomeInterno, true);
}

void TControleBaixasAutomaticas::ReabrirOcorrencias(TnTamsaBaixasAutomaticaAcao _AAcao,
                                                    const QString& _ANomeInterno) {
    Entregar(_AAcao, _ANomeInterno, false);
}

void TControleBaixasAutomaticas::Entregar(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno,
                                          bool ABaixar) {
    // An empty name leaves the names as they were added; a non-empty one replaces even a name that
    // came from NomeInternoFixo.
    if (!_ANomeInterno.isEmpty()) {
        for (TFiltroBaixaAutomatica& F : FLstFiltros) {
            F.NomeInterno = _ANomeInterno;
        }
    }
    if (nUtil::EhUsoInterno() && !FLstFiltros.empty()) {
        QString Texto =
            ABaixar ? QStringLiteral("Ocorrências a baixar: ") : QStringLiteral("Ocorrências a reabrir: ");
        for (const TFiltroBaixaAutomatica& F : FLstFiltros) {
            Texto += QStringLiteral("\r\n") + FiltroParaTexto(F);
        }
        nDialogs::nMessageDlg(Texto, mtInformation, {QStringLiteral("Ok")}, 0);
    }
    const QString Operacao =
        ABaixar ? QStringLiteral("BaixarOcorrencias") : QStringLiteral("ReabrirOcorrencias");
    for (const TFiltroBaixaAutomatica& F : FLstFiltros) {
        nUtil::Logar(this, QStringLiteral(".") + Operacao + QStringLiteral(": ") + FiltroParaTexto(F));
    }
    TnAcaoOcorrencia* Acao = TnAcaoOcorrencia::GetInstance();
    const TBaixarOcorrenciasEvent& Evento = ABaixar ? Acao->OnBaixarOcorrencias : Acao->OnReabrirOcorrencias;
    // Not conditional on the list: a handler that is set is called with an empty list too.
    if (Evento) {
        // A copy: the handler may add filters or clear the control.
        const TListaFiltrosBaixa Lista = FLstFiltros;
        Evento(Lista, _AAcao);
    }
    // Filters the handler added to this control during the call are cleared here as well, since
    // only the copy was delivered.
    LimparListaFiltros();
}

QString TControleBaixasAutomaticas::FiltroParaTexto(const TFiltroBaixaAutomatica& AFiltro) {
    return QStringLiteral("NomeInterno:") + AFiltro.NomeInterno + QStringLiteral("|CodigoEmpresa:") +
           TextoInteiro(AFiltro.CodigoEmpresa) + QStringLiteral("|CodigoEstab:") +
           TextoInteiro(AFiltro.CodigoEstab) + QStringLiteral("|CodigoImposto:") +
           TextoInteiro(AFiltro.CodigoImposto) + QStringLiteral("|VariacaoImposto:") +
           TextoInteiro(AFiltro.VariacaoImposto) + QStringLiteral("|DataVencimento:") +
           TextoData(AFiltro.DataVencimento) + QStringLiteral("|CompetenciaInicial:") +
           TextoData(AFiltro.CompetenciaInicial) + QStringLiteral("|CompetenciaFinal:") +
           TextoData(AFiltro.CompetenciaFinal);
}

TnAcaoOcorrencia* TnAcaoOcorrencia::GetInstance() {
    return AcaoOcorrencia != nullptr ? AcaoOcorrencia : nUtil::CriarUtilitario(AcaoOcorrencia);
}

namespace ControleBaixasAutomaticas_U {

TControleBaixasAutomaticas* PegarControleBaixasAutomaticas(const QString& ANomeInterno) {
    return TControleBaixasAutomaticas::GetInstance(ANomeInterno);
}

TnAcaoOcorrencia* PegarAcaoOcorrencia() {
    return TnAcaoOcorrencia::GetInstance();
}

void Reiniciar() {
    // The controls are emptied, not removed, so pointers already handed out stay usable.
    for (TControleBaixasAutomaticas* C : Controles()) {
        C->LimparListaFiltros();
    }
    // Tested directly, because GetInstance would create the action just to clear it.
    if (AcaoOcorrencia != nullptr) {
        AcaoOcorrencia->OnBaixarOcorrencias = nullptr;
        AcaoOcorrencia->OnReabrirOcorrencias = nullptr;
    }
}

}  // namespace ControleBaixasAutomaticas_U
