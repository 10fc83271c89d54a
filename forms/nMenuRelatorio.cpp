/*
 * Turns the rows of a report table into menu actions. MontarMenuXML opens the table with two
 * cursors, one filtered and walked module by module, the other used to look up the rows that links
 * point to, and reads both through column maps owned by their datasets. Each row is resolved to a
 * report file on disk, and rows without one are skipped. For one module the report's text is also
 * read, through PegarDadoAdicionalRelatorio, to get a value for the action.
 */
#include "forms/nMenuRelatorio.h"

#include <QFileInfo>
#include <memory>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/Consultas.h"
#include "forms/nUtilAction.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "ui/nActionList_U.h"

// Ties each column name to the member that receives its field. A new column needs both a member in
// the class and a line here.
TARNEX_IMPLEMENT_CLASS(TnCdsRelatoriosMap) {
    P.Component("CodigoRelatorio", &TnCdsRelatoriosMap::CodigoRelatorio);
    P.Component("NomeRelatorio", &TnCdsRelatoriosMap::NomeRelatorio);
    P.Component("CodigoProduto", &TnCdsRelatoriosMap::CodigoProduto);
    P.Component("CodigoAplicativo", &TnCdsRelatoriosMap::CodigoAplicativo);
    P.Component("CaminhoRelatorio", &TnCdsRelatoriosMap::CaminhoRelatorio);
    P.Component("MenuIndex", &TnCdsRelatoriosMap::MenuIndex);
    P.Component("MenuCaption", &TnCdsRelatoriosMap::MenuCaption);
    P.Component("MenuSeparador", &TnCdsRelatoriosMap::MenuSeparador);
    P.Component("TipoRelatorio", &TnCdsRelatoriosMap::TipoRelatorio);
    P.Component("LinkCodigoRelatorio", &TnCdsRelatoriosMap::LinkCodigoRelatorio);
    P.Component("ApelidoAplicativo", &TnCdsRelatoriosMap::ApelidoAplicativo);
    P.Component("VisivelNoCloud", &TnCdsRelatoriosMap::VisivelNoCloud);
}

namespace {

// The dataset's map, made on first request and kept by the dataset.
TnCdsRelatoriosMap& Mapa(TnClientDataSet& DataSet) {
    auto* M = static_cast<TnCdsRelatoriosMap*>(DataSet.Mapper(TnCdsRelatoriosMap::StaticClass()));
    if (M == nullptr) {
        auto Novo = std::make_unique<TnCdsRelatoriosMap>();
        // The raw pointer is taken before ownership passes to the dataset, so the returned
        // reference lasts as long as the dataset keeps its map.
        M = Novo.get();
        DataSet.RegistrarMapper(std::move(Novo));
    }
    return *M;
}

QString Texto(TField* Campo) {
    return Campo != nullptr ? Campo->AsString() : QString();
}
// A missing column and a null value both count as 0, so the callers need no checks of their own.
Integer Inteiro(TField* Campo) {
    return Campo != nullptr && !Campo->IsNull() ? Campo->AsInteger() : 0;
}

// The table's names use "\"; a name never leaves the report folder.
QString Caminho(const QString& Nome) {
    // Only a whole ".." segment empties the result: "sub\x" becomes "sub/x" and "a..b" passes,
    // while "..\x" gives an empty text, which the callers treat as a row to skip.
    QString R = QString(Nome).replace(u'\\', u'/');
    return R.split(u'/').contains(QStringLiteral("..")) ? QString() : R;
}

}  // namespace

QString TnMenuRelatorio::FiltroModulo(const QString& ASubpasta, bool ACloud) {
    // Quotes are doubled to keep the literal closed: a subfolder D'Or becomes 'D''Or'.
    QString Filtro = QStringLiteral("APELIDOAPLICATIVO='") + QString(ASubpasta).replace(u'\'', QStringLiteral("''")) +
                     QStringLiteral("' AND  TIPORELATORIO > 0");
    if (ACloud) {
        Filtro += QStringLiteral(" AND VISIVELNOCLOUD = 1");
    }
    return Filtro;
}

void TnMenuRelatorio::MontarMenuXML(TnActionList* AActionList, const QString& APastaRelatorios,
                                    const TNotifyEvent& AOnExecute, const TnPerModulos& AModulos) {
    if (AActionList == nullptr) {
        return;
    }
    QString Pasta = QString(APastaRelatorios).replace(u'\\', u'/');
    if (!Pasta.endsWith(u'/')) {
        Pasta += u'/';
    }
    const QString Arquivo =
        Pasta + QStringLiteral("relatorios") +
        nUtilArquivo::NomeArquivoSeguro(nUtil::PegarVersionInfo(QStringLiteral("ProductName"))) +
        QStringLiteral(".xml");
    if (!QFileInfo(Arquivo).isFile()) {
        return;
    }
    TnClientDataSet A;
    A.LoadFromFile(Arquivo);
    // The second cursor lets A.Locate move freely without disturbing the walk over B. A is never
    // filtered, so a link can reach a row of another module.
    const std::unique_ptr<TnClientDataSet> B(nUtilDB::CloneCDS(&A, true));
    A.SetIndexFieldNames(QStringLiteral("CODIGORELATORIO"));
    B->SetIndexFieldNames(QStringLiteral("MENUINDEX"));
    const TnCdsRelatoriosMap& MA = Mapa(A);
    const TnCdsRelatoriosMap& MB = Mapa(*B);
    const bool Cloud = nUtil::EhCloud() && !nUtil::EhServidorSemTela();

    for (const TnPerModulo M : nUtilAction::ModulosDaFaixa(AModulos)) {
        const QString Subpasta = nUtilModulo::PegarNomeModulo(M);
        // Filtering is off while the options and the text change, then switched on once for the
        // finished condition of this module.
        B->SetFiltered(false);
        B->SetFilterOptions(TFilterOptions{foCaseInsensitive});
        B->SetFilter(FiltroModulo(Subpasta, Cloud));
        B->SetFiltered(true);
        for (B->First(); !B->Eof(); B->Next()) {
            // Type 3 marks a link: the row has its own menu texts but borrows the file of another
            // row.
            const bool Link = Inteiro(MB.TipoRelatorio) == 3;
            QString Nome = Texto(MB.NomeRelatorio).trimmed();
            QString Base;
            if (Link) {
                if (!A.Locate(QStringLiteral("CODIGORELATORIO"), Inteiro(MB.LinkCodigoRelatorio))) {
                    continue;
                }
                const QString Alvo = Caminho(Texto(MA.NomeRelatorio).trimmed());
                // The folder comes from the target row, not from the current module. A target
                // "mensal\resumo" of "Vendas" resolves to Pasta + "Vendas/mensal/resumo".
                const QString Apelido = Caminho(Texto(MA.ApelidoAplicativo).trimmed());
                if (Alvo.isEmpty() || Apelido.isEmpty()) {
                    continue;
                }
                Base = Pasta + Apelido + u'/' + Alvo;
                // Nome serves only to name the action from here on; Base is already fixed by the
                // target.
                if (Nome.isEmpty()) {
                    Nome = Texto(MA.NomeRelatorio).trimmed();
                }
            } else {
                const QString Proprio = Caminho(Nome);
                if (Proprio.isEmpty()) {
                    continue;
                }
                Base = Pasta + Subpasta + u'/' + Proprio;
            }
            // The ".nrw" file wins when both exist; ".fr3" is tried only in its absence, and Tipo
            // records which one was found.
            Byte Tipo = 0;
            QString Relatorio = Base + QStringLiteral(".nrw");
            if (!QFileInfo(Relatorio).isFile()) {
                Tipo = 4;
                Relatorio = Base + QStringLiteral(".fr3");
                if (!QFileInfo(Relatorio).isFile()) {
                    continue;
                }
            }
            auto* Acao = new TnActionPower(AActionList);
            Acao->SetActionList(AActionList);
            // The doubled backslash is a single separator in the category text, so the row's path
            // continues below the fixed first level.
            Acao->SetCategory(QStringLiteral("100 Relatórios\\") + Texto(MB.CaminhoRelatorio));
            Acao->SetCaption(Texto(MB.MenuCaption));
            Acao->SetNomeArquivo(Relatorio);
            Acao->SetTipo(Tipo);
            Acao->SetCriarHTTP(true);
            Acao->OnExecute = AOnExecute;
            Acao->SetCriarMenu(true);
            Acao->SetControlaDireito(true);
            Acao->SetHint(Relatorio);
            Acao->SetMenuIndex(Inteiro(MB.MenuIndex));
            Acao->SetMenuSeparador(Texto(MB.MenuSeparador) == u"1");
            Acao->SetEnabled(true);
            Acao->SetImageIndex(-1);
            Acao->SetCaptionName(QFileInfo(Relatorio).fileName());
            // Reading the report's content costs a file load per action, so it is limited to the
            // one module that gets the extra value.
            if (M == TnPerModulo(4)) {
                Acao->SetDadoAdicional(PegarDadoAdicionalRelatorio(Relatorio));
            }
            // Built from the trimmed report name and not from the caption, so changing a menu text
            // leaves the base of the action's name as it was.
            const QString NomeAcao = QStringLiteral("act") + nUtil::TextoParaIdentificador(Nome);
            if (Link) {
                Acao->SetTag(0);
                nUtilAction::NomearAcaoLivre(Acao, NomeAcao);
            } else {
                nUtilAction::NomearAcaoArquivo(Acao, NomeAcao);
            }
        }
    }
}

QString TnMenuRelatorio::PegarDadoAdicionalRelatorio(const QString& ACaminhoRel) {
    TStrings* Lido = nullptr;
    nUtilArquivo::CarregarArquivoLista(ACaminhoRel, Lido);
    // Takes ownership of the list received through Lido, so each return below frees it.
    const std::unique_ptr<TStrings> Linhas(Lido);
    const QString Todo = Linhas->ToStringList().join(QStringLiteral("\r\n"));
    if (Todo.trimmed().isEmpty()) {
        return QString();
    }
    const QString Alias = QStringLiteral("Alias = 'pDadoAdicional'");
    // Tests the joined text first, so the line scan runs only when the alias occurs somewhere.
    if (Todo.contains(Alias, Qt::CaseInsensitive)) {
        // Starts at 1 because the line before the alias is examined too: it must name
        // TnpqParamItem. If no alias line qualifies, control falls through to the text block
        // search.
        for (Integer I = 1; I < Linhas->Count(); ++I) {
            if (!Linhas->Strings(I).contains(Alias, Qt::CaseInsensitive) ||
                !Linhas->Strings(I - 1).contains(QStringLiteral("TnpqParamItem"), Qt::CaseInsensitive)) {
                continue;
            }
            for (Integer J = I; J < Linhas->Count(); ++J) {
                const QString Linha = Linhas->Strings(J).trimmed();
                if (Linha.left(5).toUpper() == u"VALUE") {
                    const qsizetype Aspa = Linha.indexOf(u'\'');
                    // Takes what lies between the first quote and the last character, which is
                    // assumed to be the closing quote. For "Value = 'abc'" Aspa is 8 and the size
                    // 13, so 3 characters from position 9 give "abc". A value without a quote
                    // gives an empty text.
                    return Aspa < 0 ? QString() : Linha.mid(Aspa + 1, Linha.size() - Aspa - 2);
                }
                // The end of the item bounds the search, so the value of a later parameter is not
                // picked up.
                if (Linha.toUpper() == u"END") {
                    break;
                }
            }
            // The first matching item decides: without a value it gives an empty result, and the
            // text block is not consulted.
            return QString();
        }
    }
    // A file without a parameter item may still carry the text block.
    return nUtil::PegarTextoEntre(Todo, QStringLiteral("{infoadic}"), QStringLiteral("{/infoadic}"));
}
