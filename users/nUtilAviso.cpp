/*
 * Turns an object, a moment, two codes and a period into a query on AVISO, keeps the answer in a
 * hash under the joined argument texts, and shows the messages in a dialog. PegarValoresDMTexto
 * reads codes and dates out of a data module under the field names PegarNomeCampos picks for the
 * current module, in the text form PegarAvisosTexto takes. PegarAvisos and PegarValoresDM are the
 * integer and date versions and pass through the text ones. The service is known in two places,
 * the local Instancia and the registration with core, and the destructor withdraws it from both.
 */
#include "users/nUtilAviso.h"

#include <QRegularExpression>
#include <QThread>
#include <QCoreApplication>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nUtilInclusao.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"

namespace {

TnUtilAvisoServico* Instancia = nullptr;

// Marks an argument as "not given". It must stay distinct from the empty text, which still sets a
// condition (code 0, or today for a date).
const QString Branco = QStringLiteral(" ");

bool EhMainThread() {
    // Without an application object there is no main thread to compare with, so the caller's
    // thread is accepted.
    const QCoreApplication* App = QCoreApplication::instance();
    return App == nullptr || QThread::currentThread() == App->thread();
}

// A code as the query takes it: "0" when empty, with ";0" appended otherwise, so the notices of
// code 0 (every value) come too. A text that is no number, list or range counts as empty.
QString NormalizarCodigo(const QString& ACodigo) {
    // Tests the characters, not their order: "3;10-20" passes, "1 or 1" does not. A text such as
    // "; -" matches the pattern too, which is why a digit is also required.
    static const QRegularExpression Valido(QStringLiteral(R"(^[0-9;. \-]*$)"));
    if (ACodigo.trimmed().isEmpty() || !Valido.match(ACodigo).hasMatch() ||
        !ACodigo.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        return QStringLiteral("0");
    }
    return ACodigo + QStringLiteral(";0");
}

QString CondicaoCodigo(const QString& ACampo, const QString& ACodigo) {
    // Just the exact single blank drops the condition; an empty text or two blanks go on and
    // become "0".
    if (ACodigo == Branco) {
        return QString();
    }
    return nUtilInclusao::FilterIntervalPadrao({ACampo}, NormalizarCodigo(ACodigo), {tiNumeric});
}

// The date in the user's short format; 0 when unreadable.
double LerData(const QString& ATexto) {
    TDateTime D;
    return rtl::TryStrToDate(ATexto.trimmed(), D) ? D.Value : 0.0;
}

QString Data(double AValor) {
    return nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(TDateTime(AValor)), ftDate);
}

// Adds the separating blank when the condition lacks one, but no "and": the condition has to bring
// its own.
void Anexar(QString& ASQL, const QString& ACondicao) {
    if (ACondicao.isEmpty()) {
        return;
    }
    ASQL += ACondicao.startsWith(u' ') ? ACondicao : Branco + ACondicao;
}

}  // namespace

// An instance built directly registers with core as well, without becoming Instancia.
TnUtilAvisoServico::TnUtilAvisoServico() {
    nUtilAviso::DefinirUtilAviso(this);
}

// The two checks are separate because an instance may hold the core registration without being
// Instancia. Each pointer is cleared only when it names this object, so destroying one instance
// leaves another's registration alone.
TnUtilAvisoServico::~TnUtilAvisoServico() {
    if (nUtilAviso::PegarUtilAviso() == this) {
        nUtilAviso::DefinirUtilAviso(nullptr);
    }
    if (Instancia == this) {
        nUtil::RemoverUtilitario(this);
        Instancia = nullptr;
    }
}

QString TnUtilAvisoServico::MontarSQLAvisos(Cardinal AObjeto, QChar AQuando, const QString& ACodigo1,
                                            const QString& ACodigo2, const QString& ADataInicial,
                                            const QString& ADataFinal) {
    // CODIGOMODULO is one higher than the program's module number: module 4 is searched as 5.
    QString SQL = QStringLiteral("Select * from AVISO  where CODIGOMODULO = ") +
                  nUtil::ValorParaSQL(static_cast<Integer>(nUtilModulo::PegarModuloAtual()) + 1) +
                  QStringLiteral(" and CODIGOOBJETO = ") + nUtil::ValorParaSQL(static_cast<qlonglong>(AObjeto)) +
                  QStringLiteral(" and QUANDOAVISAR = ") + nUtil::ValorParaSQL(QString(AQuando));
    Anexar(SQL, CondicaoCodigo(QStringLiteral("CODIGO1"), ACodigo1));
    Anexar(SQL, CondicaoCodigo(QStringLiteral("CODIGO2"), ACodigo2));
    // Moment "5" ignores the period, even when dates were passed.
    if (AQuando == u'5') {
        return SQL;
    }
    // An empty date differs from the blank, so it counts as given; LerData then yields 0 and today
    // takes its place.
    const bool TemInicio = ADataInicial != Branco;
    const bool TemFim = ADataFinal != Branco;
    const double Hoje = nUtil::DataAtual().Value;
    if (TemInicio && TemFim) {
        // An unreadable date counts as today, also when the other one reads.
        double D1 = LerData(ADataInicial);
        double D2 = LerData(ADataFinal);
        if (D1 == 0) {
            D1 = Hoje;
        }
        if (D2 == 0) {
            D2 = Hoje;
        }
        // For a single day one test is enough: the day lies within the notice's validity. Two
        // unreadable dates also end here, as both became today.
        if (D1 == D2) {
            SQL += QStringLiteral(" and ") + Data(D1) + QStringLiteral(" Between DATAINICIAL and DATAFINAL");
        } else {
            const QString A = Data(D1);
            const QString B = Data(D2);
            // Selects notices whose validity overlaps the period. For 1 to 31 March, one valid
            // from 20 February to 10 March matches by its end, while one from 1 February to 30
            // April has neither limit inside and is found by the last two tests. The brackets keep
            // the "or" parts from cancelling the module, object and code conditions before them.
            SQL += QStringLiteral(" and (DATAINICIAL Between ") + A + QStringLiteral(" and ") + B +
                   QStringLiteral(" or DATAFINAL Between ") + A + QStringLiteral(" and ") + B + QStringLiteral(" or ") +
                   A + QStringLiteral(" Between DATAINICIAL and DATAFINAL") + QStringLiteral(" or ") + B +
                   QStringLiteral(" Between DATAINICIAL and DATAFINAL)");
        }
    } else if (TemFim) {
        const double D2 = LerData(ADataFinal);
        // With an end alone, a notice qualifies once it has begun by that day, even if it has
        // since expired.
        SQL += QStringLiteral(" and DATAINICIAL <= ") + Data(D2 == 0 ? Hoje : D2);
    } else if (TemInicio) {
        const double D1 = LerData(ADataInicial);
        // With a start alone, a notice qualifies if it has not ended before that day, even if it
        // begins later.
        SQL += QStringLiteral(" and DATAFINAL >= ") + Data(D1 == 0 ? Hoje : D1);
    }
    return SQL;
}

TnAvisos TnUtilAvisoServico::PegarAvisosTexto(Cardinal AObjeto, QChar AQuando, const QString& ACodigo1,
                                              const QString& ACodigo2, const QString& ADataInicial,
                                              const QString& ADataFinal) {
    // The key uses the texts as passed, so "1" and "01" are cached apart though they select the
    // same code.
    const QString Chave = QString::number(AObjeto) + u';' + AQuando + u';' + ACodigo1 + u';' + ACodigo2 + u';' +
                          ADataInicial + u';' + ADataFinal;
    // Looked up before the checks below, so cached notices are returned even while the service is
    // switched off.
    if (auto It = FDicAvisos.constFind(Chave); It != FDicAvisos.constEnd()) {
        return It.value();
    }
    // This empty answer is not cached; the same key is queried once the conditions hold.
    if (!FAtivarAviso || nDMConexao_U::nDMConexao == nullptr || !EhMainThread()) {
        return TnAvisos();
    }
    TnAvisos Lista;
    try {
        TDataSet* D = nUtilDB::AbrirSQLParams(
            MontarSQLAvisos(AObjeto, AQuando, ACodigo1, ACodigo2, ADataInicial, ADataFinal), nullptr);
        try {
            TField* F = D->FieldByName(QStringLiteral("MENSAGENS"));
            for (; !D->Eof(); D->Next()) {
                TnAviso A;
                A.Quando = AQuando;
                // A null message still adds a notice, with an empty text.
                A.Mensagem = F->IsNull() ? QString() : F->AsString();
                Lista.append(A);
            }
        } catch (...) {
            // Frees the dataset before the error goes on to the outer handler, which returns the
            // rows read so far and skips the insert, so the next call queries again.
            nUtilDB::LiberarDataSet(D);
            throw;
        }
        nUtilDB::LiberarDataSet(D);
    } catch (...) {
        return Lista;
    }
    // An empty list is stored too, which spares a key without notices a query on every call.
    FDicAvisos.insert(Chave, Lista);
    return Lista;
}

TnAvisos TnUtilAvisoServico::PegarAvisos(Int64 AObjeto, QChar AQuando, Integer ACodigo1, Integer ACodigo2,
                                         TDateTime AInicio, TDateTime AFim) {
    // Zero becomes the blank, so it lifts the condition on that code; it does not ask for the
    // notices of code 0.
    const auto Codigo = [](Integer C) { return C == 0 ? Branco : QString::number(C); };
    const auto DataTexto = [](TDateTime D) { return D.Value == 0 ? Branco : rtl::DateToStr(D); };
    // The object number is narrowed to Cardinal, so a negative hash becomes its unsigned
    // equivalent before it reaches the query and the key.
    return PegarAvisosTexto(static_cast<Cardinal>(AObjeto), AQuando, Codigo(ACodigo1), Codigo(ACodigo2),
                            DataTexto(AInicio), DataTexto(AFim));
}

void TnUtilAvisoServico::PegarNomeCampos(QString& AFldCodigo1, QString& AFldCodigo2, QString& AFldDataInicial,
                                         QString& AFldDataFinal) {
    // Cleared first because most cases set only some of the names, and an unlisted module sets
    // none.
    AFldCodigo1.clear();
    AFldCodigo2.clear();
    AFldDataInicial.clear();
    AFldDataFinal.clear();
    // Takes the list by value, so the caller's names stay without suffix and can be used again for
    // the other limit: "DATACUSTO" gives "DATACUSTO_MAIORIGUAL", then "DATACUSTO_MENORIGUAL".
    const auto Lista = [](QStringList Nomes, const QString& Sufixo) {
        for (QString& N : Nomes) {
            N += Sufixo;
        }
        return Nomes.join(u';');
    };
    const QString Empresa = QStringLiteral("CODIGOEMPRESA");
    const QString Estab = QStringLiteral("CODIGOESTAB");
    switch (static_cast<int>(nUtilModulo::PegarModuloAtual())) {
    case 0:
    case 11:
    case 12:
        AFldCodigo1 = Empresa;
        AFldCodigo2 = Estab;
        break;
    case 1:
        AFldCodigo1 = Empresa;
        AFldCodigo2 = Estab;
        AFldDataInicial = QStringLiteral("DataLctoCtb_MAIORIGUAL;DataLctoBanc_MAIORIGUAL");
        AFldDataFinal = QStringLiteral("DataLctoCtb_MENORIGUAL;DataLctoBanc_MENORIGUAL");
        break;
    case 2:
        AFldCodigo1 = Empresa;
        AFldCodigo2 = QStringLiteral("CODIGOPERCALCULO");
        break;
    case 3:
        AFldCodigo1 = Empresa;
        AFldCodigo2 = Estab;
        AFldDataInicial = QStringLiteral("DataInvent");
        break;
    case 4:
        AFldCodigo1 = Empresa;
        AFldCodigo2 = Estab;
        AFldDataInicial = QStringLiteral("DataLctoFis_MAIORIGUAL");
        AFldDataFinal = QStringLiteral("DataLctoFis_MENORIGUAL");
        break;
    case 5: {
        const QStringList Nomes = {"DATATAREFA", "DATAEMISSAODOCTO", "DATASOLICDOCTO", "COMPETCONTROLE", "DATACUSTO",
                                   "COMPETCUSTO", "DATAIMPRESSAO", "DATAENTRADANE", "DATAREQ", "DATAUSO"};
        AFldDataInicial = Lista(Nomes, QStringLiteral("_MAIORIGUAL"));
        AFldDataFinal = Lista(Nomes, QStringLiteral("_MENORIGUAL"));
        break;
    }
    case 6:
        AFldCodigo1 = Empresa;
        AFldCodigo2 = Estab;
        AFldDataInicial = QStringLiteral("DataLctoCtr_MAIORIGUAL");
        break;
    case 7: {
        QStringList Nomes = {"DataMovFin", "DataLcto",  "DataVctoCR",         "DataRctoCR",
                             "DataVctoCP", "DataPgtoCP", "DataEmissaoNS",     "DataServVar",
                             "CompetInicialValid", "DataAcerto", "DataLancamentoPagCab"};
        AFldCodigo1 = QStringLiteral("CODIGOESCRIT");
        AFldDataInicial = Lista(Nomes, QStringLiteral("_MAIORIGUAL"));
        // Position 8 is "CompetInicialValid", the one name that differs between start and end.
        // Inserting a name before it in the list means changing this index.
        Nomes[8] = QStringLiteral("CompetFinalValid");
        AFldDataFinal = Lista(Nomes, QStringLiteral("_MENORIGUAL"));
        break;
    }
    case 8:
        AFldCodigo1 = QStringLiteral("CODIGOSISTEMATCE");
        AFldCodigo2 = Empresa;
        break;
    case 9:
        AFldCodigo1 = Empresa;
        break;
    case 13:
        AFldDataInicial = QStringLiteral("DataLctoPro_MAIORIGUAL");
        AFldDataFinal = QStringLiteral("DataLctoPro_MENORIGUAL");
        break;
    case 50:
    case 51:
    case 53:
        AFldCodigo1 = QStringLiteral("CODIGOESCRIT");
        break;
    case 52:
        AFldCodigo1 = QStringLiteral("CODIGOESCRIT");
        AFldDataInicial = QStringLiteral("DTREFERENCIA_MAIORIGUAL");
        AFldDataFinal = QStringLiteral("DTREFERENCIA_MENORIGUAL");
        break;
    default:
        break;
    }
}

void TnUtilAvisoServico::PegarValoresDMTexto(TObject* Sender, QString& ACodigo1, QString& ACodigo2,
                                             QString& ADataInicial, QString& ADataFinal) {
    ACodigo1.clear();
    ACodigo2.clear();
    ADataInicial.clear();
    ADataFinal.clear();
    QString N1, N2, NI, NF;
    PegarNomeCampos(N1, N2, NI, NF);
    auto* DM = dynamic_cast<TnDM*>(Sender);
    // Any other sender, null included, leaves the four texts empty rather than blank.
    if (DM == nullptr) {
        return;
    }
    // A selection is asked for the full name, other data modules for the part before the first
    // underscore: "DataLctoFis_MAIORIGUAL" is looked up as "DataLctoFis".
    const bool Selecao = dynamic_cast<TnDMSelecao*>(Sender) != nullptr;
    // The name, then the name without its first "codigo" and with "s" appended.
    const auto Codigos = [](const QString& Nome) {
        if (Nome.isEmpty()) {
            return QStringList();
        }
        QString Outro = Nome;
        // "CODIGOEMPRESA" gives the candidates "CODIGOEMPRESA" and "EMPRESAs"; the 6 removed is
        // the length of "codigo".
        const qsizetype P = Outro.indexOf(QLatin1String("codigo"), 0, Qt::CaseInsensitive);
        if (P >= 0) {
            Outro.remove(P, 6);
        }
        return QStringList{Nome, Outro + u's'};
    };
    const auto Buscar = [&](const QStringList& Candidatos, QString& Saida) {
        for (const QString& C : Candidatos) {
            if (C.isEmpty()) {
                continue;
            }
            QVariant V;
            // The first candidate PegarValor accepts ends the search, even when its value is null;
            // the output then stays empty and later names are not tried.
            if (DM->PegarValor(Selecao ? C : C.section(u'_', 0, 0), V)) {
                if (!V.isNull()) {
                    Saida = V.toString();
                }
                return;
            }
        }
    };
    Buscar(Codigos(N1), ACodigo1);
    Buscar(Codigos(N2), ACodigo2);
    // The general name "DataInicial" goes last, so the module's own fields win.
    Buscar((NI.isEmpty() ? QStringList() : NI.split(u';')) << QStringLiteral("DataInicial"), ADataInicial);
    Buscar((NF.isEmpty() ? QStringList() : NF.split(u';')) << QStringLiteral("DataFinal"), ADataFinal);
}

TnValoresAviso TnUtilAvisoServico::PegarValoresDM(TObject* ADM) {
    QString C1, C2, D1, D2;
    PegarValoresDMTexto(ADM, C1, C2, D1, D2);
    TnValoresAviso R;
    // A text that is not one plain number gives 0: "1;2" ends as 0, which PegarAvisos takes as not
    // given.
    R.Codigo1 = C1.toInt();
    R.Codigo2 = C2.toInt();
    rtl::TryStrToDate(D1, R.Inicio);
    rtl::TryStrToDate(D2, R.Fim);
    return R;
}

Integer TnUtilAvisoServico::ShowAvisos(const TnAvisos& AAvisos, const QStringList& ABotoes, Integer ABotaoPadrao) {
    QStringList Textos;
    for (const TnAviso& A : AAvisos) {
        Textos << A.Mensagem;
    }
    const QString Texto = Textos.join(QStringLiteral("\r\n\r\n"));
    // Notices whose joined text is empty, such as a single null message, open no dialog.
    if (AAvisos.isEmpty() || Texto.isEmpty()) {
        return ABotaoPadrao;
    }
    // Sizes the message area to 20 lines of 8 groups of 11 digits.
    QString Medida = QStringLiteral("Avisos") + QStringLiteral("\r\n").repeated(19);
    Medida += QStringList(8, QStringLiteral("01234560789")).join(u' ');
    // The dialog is laid out for the measuring text, 20 lines with a last one of 95 characters,
    // and the real text replaces it below. The pointer owns the form, so each return frees it.
    std::unique_ptr<TnMessageForm> Form(nDialogs::nCreateMessageDialog(Medida, mtWarning, ABotoes, -1, -1, 0));
    Form->SetHelpContext(0);
    TnLabel* Label = Form->Message();
    // Saved before the font and auto-size changes below can alter the label's bounds; label and
    // memo share this area afterwards.
    const Integer L = Label->Left(), T = Label->Top(), W = Label->Width(), H = Label->Height();
    Label->Font()->SetStyle(TFontStyles{fsBold});
    Label->SetWordWrap(false);
    Label->SetAutoSize(true);
    Label->SetCaption(QStringLiteral("Avisos:"));
    // With auto-size on and just the heading as caption, this is the height of one bold line. The
    // label is then held to it, so the full text in its caption does not spread over the memo.
    const Integer AlturaLabel = Label->Height();
    Label->SetAutoSize(false);
    Label->SetCaption(QStringLiteral("Avisos:\r\n\r\n") + Texto);
    Label->SetBounds(L, T, W, AlturaLabel);
    auto* Memo = new TMemo(Form.get());
    Memo->SetName(QStringLiteral("Memo"));
    Memo->SetParent(Form.get());
    Memo->SetReadOnly(true);
    Memo->SetWordWrap(true);
    Memo->SetText(Texto);
    // The memo fills the rest of the area: with H = 260 and a heading of 13 it starts 18 below T
    // and is 242 high. The minimum of 20 keeps it visible in a small area.
    Memo->SetBounds(L, T + AlturaLabel + 5, W, std::max<Integer>(H - AlturaLabel - 5, 20));
    // The hook can answer in place of the user. Its answer counts only when it clears Exibir;
    // otherwise it is dropped and the dialog opens.
    if (nUtil::RespostaDialogoModal.Atribuido()) {
        bool Exibir = true;
        const Integer Resposta = nUtil::RespostaDialogoModal(Form.get(), Exibir);
        if (!Exibir) {
            return Resposta;
        }
    }
    const TModalResult Modal = Form->ShowModal();
    // Tag is read as the button index only when the form closed with mrOk.
    return Modal == mrOk ? static_cast<Integer>(Form->Tag()) : -1;
}

namespace nUtilAviso {

TnUtilAvisoServico* PegarServicoAviso() {
    // Creation goes through CriarUtilitario; the destructor's RemoverUtilitario is its
    // counterpart.
    return Instancia != nullptr ? Instancia : nUtil::CriarUtilitario(Instancia);
}

TnUtilAvisoServico* ServicoAvisoAtual() {
    return Instancia;
}

}  // namespace nUtilAviso
