#include "remessa/U_RemessaPagamento.h"

#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "frame/U_RotinasBD.h"
#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteComum.h"
#include "remessa/U_Relatorio_Log_Remessa_Pagfor.h"
#include "remessa/registro/U_MapaRemessa.h"
#include "remessa/registro/U_Registro.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Comentario(const TGeradorRemessa& g) { return "/*PRG #" + g.Programa + "*/"; }

TDatabase& BaseDeDados() { return TDatabase::ByName(QStringLiteral("Data_Base")); }

// A pass of many statements reads under one transaction when the caller
// holds none, so that the database is locked once for the pass and not
// once a statement. It writes nothing of its own: a log row's COMMIT may
// end it early, which costs only time.
// One lock a pass, not one a statement: saves 580 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
template <typename Passo>
void NumaLeitura(Passo&& passo) {
    TDatabase& db = BaseDeDados();
    const bool propria = !db.InTransaction();
    if (propria) db.StartTransaction();
    try {
        passo();
    } catch (...) {
        // The error in hand is the one to tell; ending the read only tidies.
        try {
            if (propria && db.InTransaction()) db.Rollback();
        } catch (const std::exception&) {
        }
        throw;
    }
    if (propria && db.InTransaction()) db.Commit();
}

[[noreturn]] void Cancela(const QString& mensagem, TMsgDlgType tipo) {
    MessageDlg(mensagem, tipo, mbOK);
    Abort();
}

// The batch as the database holds it: the host's form shows it as it was
// when the form was opened, not what another user or run did since.
struct TEstadoPagamento {
    QString situacao;  // empty when the batch is gone
    QString nomeArquivo;
    QString arquivoEmEnvio;  // the path a run was giving its file when it stopped
    TDateTime diaEmEnvio;    // and the day
};

enum class TLeitura { AposAMarca, SemEsperar };

// Read after the batch's row lock by default: a run at its mark holds it,
// so what is read is what that run commits, and the file it has named is
// never taken for one a killed run left. Read without waiting, it is the
// state last committed.
TEstadoPagamento EstadoDoPagamento(const TGeradorRemessa& g, double sequencial, TLeitura leitura = TLeitura::AposAMarca) {
    QStringList sql = {"SELECT " + Comentario(g) + " SITUACAO, NOME_ARQUIVO, ARQUIVO_EM_ENVIO, DATA_ARQUIVO_EM_ENVIO",
                       "  FROM TORVA_FIN.PAGAMENTO_ELETRONICO", " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento"};
    if (leitura == TLeitura::AposAMarca) sql << QStringLiteral("   FOR UPDATE");
    auto estado = NovaQuery(sql);
    estado->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
    estado->Open();
    return {estado->FieldByName("SITUACAO").AsString(), estado->FieldByName("NOME_ARQUIVO").AsString(),
            estado->FieldByName("ARQUIVO_EM_ENVIO").AsString(), estado->FieldByName("DATA_ARQUIVO_EM_ENVIO").AsDateTime()};
}

// A batch no longer approved is sent by no run: the user is told where it went.
[[noreturn]] void RecusaNaoAprovado(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, const TEstadoPagamento& estado) {
    const QString numero = envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsString();
    Cancela(estado.situacao == u"E" && !estado.nomeArquivo.isEmpty()
                ? "O pagamento " + numero + " já foi enviado no arquivo " + estado.nomeArquivo + g.Extensao +
                      ": nada foi gravado agora. Atualize a lista de pagamentos!"
                : "O pagamento " + numero + " não está mais aprovado: nada foi gravado. Atualize a lista de pagamentos!",
            TMsgDlgType::mtWarning);
}

TEstadoPagamento ConfereAprovado(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio) {
    TEstadoPagamento estado = EstadoDoPagamento(g, envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat());
    if (estado.situacao != u"A") RecusaNaoAprovado(g, envio, estado);
    return estado;
}

// The rule's lines over an item i of a batch p: p went to the bank and its
// answer has not settled the item, so the bank would pay its title twice.
const QStringList NaoRespondidoEmOutro = {"   and (i.retorno <> 'O' or i.retorno is null)",
                                          "   and p.sequencial_pagamento = i.sequencial_pagamento",
                                          "   and p.sequencial_pagamento <> :sequencial_pagamento", "   and p.situacao = 'E'"};

const QString JaLiquidado = QStringLiteral("Título já está liquidado!");

// The other batch and its file, the row's first two columns.
QString JaEnviado(TQuery& outro) {
    return "Título já enviado no pagamento " + outro.Fields(0).AsString() + " (arquivo " + outro.Fields(1).AsString() + ")";
}

bool ValidaCpfCnpj() { return VariantToText(LeConfiguracao("validar_cnpj_cpf")) == u"1"; }

struct TProblema;
QList<TProblema> EnviadosEmOutro(const TGeradorRemessa& g, double sequencial);
QList<TProblema> LiquidadosDesde(const TGeradorRemessa& g, double sequencial);

// What the check of every item reads, read for the whole batch as the run
// starts, so that no item waits on a statement of its own: the titles
// settled already, those sent in another batch the bank has not answered
// yet, and as the first title needs them, the option and the kind of
// person each supplier is.
struct TVerificacaoDosItens {
    TVerificacaoDosItens(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio);
    bool ValidaDocumentos() {
        if (!validaDocumento) validaDocumento = ValidaCpfCnpj();
        return *validaDocumento;
    }
    QString TipoPessoa(double fornecedor);

    const TDateTime hoje = Date();
    const TGeradorRemessa& gerador;
    const double pagamento;
    QHash<double, double> liquidados;     // the supplier of each title settled
    QHash<double, QStringList> enviados;  // what tells each title sent in another batch
    std::optional<bool> validaDocumento;
    std::optional<QHash<double, QString>> pessoas;  // by supplier
};

// A transfer would go to the bank with zeros for the bank, agency or
// account its records write and the payee lacks. An export whose own check
// told it already is not told it twice.
void VerificaContaDoPagado(const TGeradorRemessa& g, TGeracaoRemessa& geracao) {
    static const TFieldRef tipo(QStringLiteral("tipo")), modalidade(QStringLiteral("modalidade_pagamento"));
    TQuery& item = geracao.Arquivo();
    const bool transferencia =
        tipo.In(item).AsString() == u"T" || g.Transferencias.contains(modalidade.In(item).AsString().trimmed());
    if (!transferencia || !g.RegistrosDoItem) return;
    enum { Banco, Agencia, Conta, ContaHsbc, Colunas };
    static const QLatin1String colunas[Colunas] = {
        QLatin1String("CODIGO_BANCO_FORNECEDOR"), QLatin1String("CODIGO_AGENCIA_FORNECEDOR"),
        QLatin1String("CONTA_CORRENTE"), QLatin1String("CONTA_CORRENTE_HSBC")};
    bool vazio[Colunas];
    for (int i = 0; i < Colunas; ++i) vazio[i] = item.FindField(colunas[i]) && Vazio(item, colunas[i].data());
    // A payee with every column filled has nothing to report, and no walk of its records: saves 102 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (std::none_of(std::begin(vazio), std::end(vazio), [](bool v) { return v; })) return;
    bool falta[Colunas] = {};  // read by a field of the records, and blank
    const TContextoRegistro c(geracao.Envio, geracao.Senha);
    for (const TRegistro* registro : g.RegistrosDoItem(geracao))
        for (const TCampo* campo : registro->Campos(c)) {
            const QString lido = campo->Fonte.Lido(c);
            for (int i = 0; i < Colunas; ++i)
                if (vazio[i] && lido.compare(colunas[i], Qt::CaseInsensitive) == 0) falta[i] = true;
        }
    if (falta[Banco] && !geracao.Registrou({BancoIncorreto})) geracao.Registra(BancoIncorreto);
    if ((falta[Agencia] || falta[Conta] || falta[ContaHsbc]) &&
        !geracao.Registrou({ContaIncompleta, ContaEDigitosIncompletos, AgenciaIncompleta}))
        geracao.Registra(ContaIncompleta);
}

void VerificaItem(const TGeradorRemessa& g, TGeracaoRemessa& geracao, TVerificacaoDosItens& verificacao) {
    static const TFieldRef tipo(QStringLiteral("tipo")), sequencialTitulo(QStringLiteral("sequencial_titulo_pagar")),
        modalidade(QStringLiteral("modalidade_pagamento")), dataPagamento(QStringLiteral("data_pagamento")),
        valorBruto(QStringLiteral("VALOR_BRUTO")), dataPagamentoBoleto(QStringLiteral("DATA_PAGAMENTO_BOLETO")),
        codigoFornecedor(QStringLiteral("codigo_fornecedor")), cgcFornecedor(QStringLiteral("cgc_fornecedor"));
    TQuery& item = geracao.Arquivo();
    const bool titulo = tipo.In(item).AsString() == u"D";
    if (titulo) {
        const double sequencial = sequencialTitulo.In(item).AsFloat();
        if (const auto liquidado = verificacao.liquidados.constFind(sequencial); liquidado != verificacao.liquidados.cend())
            GravaLogRemessa(JaLiquidado, liquidado.key(), liquidado.value());
        // The bank would pay it twice: once it answers the other batch, its answer decides.
        for (const QString& enviado : verificacao.enviados.value(sequencial)) geracao.Registra(enviado);
    }
    if (titulo && g.VerificaCpfCnpj && verificacao.ValidaDocumentos()) {
        const QString documento = cgcFornecedor.In(item).AsString();
        const bool fisica = verificacao.TipoPessoa(codigoFornecedor.In(item).AsFloat()) == u"F";
        TCheckDocumento& check = fisica ? static_cast<TCheckDocumento&>(*geracao.Senha.CheckCPF1)
                                        : static_cast<TCheckDocumento&>(*geracao.Senha.CheckCGC1);
        check.SetNumero(documento);
        if (!check.Valid) geracao.Registra((fisica ? "CPF " : "CNPJ ") + documento + " está inválido!");
    }
    if ((titulo || g.ModalidadeEmTransferencias) && modalidade.In(item).AsString().trimmed().isEmpty())
        geracao.Registra(g.MensagemModalidade);
    // What no layout can carry: it would be written as a date of 1899 or a payment of nothing.
    if (dataPagamento.In(*geracao.Envio.Q_Pagamento).IsNull())
        geracao.Registra(QStringLiteral("O pagamento não tem data de pagamento: informe a data e envie o arquivo novamente!"));
    if (const TField& boleto = dataPagamentoBoleto.In(item); !boleto.IsNull() && boleto.AsDateTime() < verificacao.hoje)
        geracao.Registra("Item " + SeuNumero()(TContextoRegistro(geracao.Envio, geracao.Senha)).value_or(QString()) +
                         ", campo DATA_PAGAMENTO_BOLETO: a data de pagamento " + DateToStr(boleto.AsDateTime()) +
                         " já passou: informe uma data de hoje em diante e envie o arquivo novamente!");
    if (EmCentavos(valorBruto.In(item).AsFloat()) <= 0)
        geracao.Registra(QStringLiteral("O valor a pagar não é maior que zero: corrija o valor do item ou tire-o do pagamento!"));
    if (g.VerificaItem) g.VerificaItem(geracao);
    VerificaContaDoPagado(g, geracao);
}

void AbreItens(TF_Enviar_Pagamento_Banco& envio) {
    TQuery& arquivo = *envio.Q_Arquivo;
    arquivo.Close();
    arquivo.SQL.Clear();
    arquivo.SQL.SetText(envio.SQLOriginalArquivo);
    arquivo.ParamByName("sequencial_pagamento").SetAsFloat(envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat());
    arquivo.ParamByName("data_pagamento").SetAsDateTime(envio.Q_Pagamento->FieldByName("data_pagamento").AsDateTime());
    arquivo.Open();
}

// Each item a file carries takes a record, and a batch whose file leaves
// one out fails its total: a batch of more items than the file numbers
// records, with its header and trailer, is told before its items are fetched.
bool CabeNoArquivo(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio) {
    auto itens = NovaQuery({"SELECT " + Comentario(g) + " COUNT(*) FROM (",
                            "SELECT 1 FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento",
                            " UNION ALL",
                            "SELECT 1 FROM TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento)"});
    itens->ParamByName("sequencial_pagamento").SetAsFloat(envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat());
    itens->Open();
    return itens->Fields(0).AsInteger() + 2 <= MaiorNumeroDeRegistros;
}

// The batch's own rows: those of another batch's run are not its problems.
bool HaProblemas(const TGeradorRemessa& g) {
    auto log = NovaQuery({"Select " + Comentario(g) + " * from torva_fin.log_remessa_pagfor",
                          " where sequencial_pagamento = :sequencial_pagamento"});
    log->ParamByName("sequencial_pagamento").SetAsFloat(PagamentoRemessa);
    log->Open();
    return ErroArquivoRemessa == 1 || !log->IsEmpty();
}

// A document as the bank reads it: the characters of a CPF or CNPJ and the
// marks of its typing only, not all zeros, its check digits right.
bool DocumentoValido(const QString& documento, bool fisica) {
    const std::optional<QString> caracteres = DocumentoSemPontuacao(documento);
    if (!caracteres || AllZeros(*caracteres)) return false;
    return fisica ? TCheckCPF().ValidaNumero(documento) : TCheckCGC().ValidaNumero(documento);
}

// What the bank refuses the whole file for, checked once for the run: the
// paying company's documents and a payment day gone by.
void VerificaPagamento(TGeracaoRemessa& g) {
    const auto registra = [](const QString& mensagem) { GravaLogRemessa(mensagem, 0, 0); };
    TQuery& parametro = *g.Envio.Q_Parametro;
    const bool fisica = parametro.FieldByName("tipo_inscricao_empresa").AsString() == u"01";
    const QString tipo = fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    const QString conta = parametro.FieldByName("cnpj_empresa").AsString();
    // An account of no parameters has no directory either, which the run tells.
    if (!parametro.IsEmpty() && !DocumentoValido(conta, fisica))
        registra("Conta corrente, campo CNPJ_EMPRESA: o " + tipo + " \"" + conta +
                 "\" da empresa está inválido: corrija o cadastro da conta corrente e envie o arquivo novamente!");
    TQuery& arquivo = g.Arquivo();
    const QString empresa = arquivo.FieldByName("cgc_empresa").AsString();
    if (!arquivo.IsEmpty() && !DocumentoValido(empresa, fisica))
        registra("Empresa, campo CGC: o " + tipo + " \"" + empresa +
                 "\" da empresa está inválido: corrija o cadastro da empresa e envie o arquivo novamente!");
    const TField& data = g.Envio.Q_Pagamento->FieldByName("data_pagamento");
    if (!data.IsNull() && data.AsDateTime() < Date())
        registra("Pagamento, campo DATA_PAGAMENTO: a data de pagamento " + DateToStr(data.AsDateTime()) +
                 " já passou: informe uma data de hoje em diante e envie o arquivo novamente!");
}

void MostraRelatorio(TF_Enviar_Pagamento_Banco& envio) {
    TF_Relatorio_Log_Remessa_Pagfor relatorio;
    F_Relatorio_Log_Remessa_Pagfor = &relatorio;
    const auto esquece = qScopeGuard([] { F_Relatorio_Log_Remessa_Pagfor = nullptr; });
    TQuery& pagamento = *envio.Q_Pagamento;
    relatorio.QRLabel2->Caption = "Empresa: " + pagamento.FieldByName("razao_social_empresa").AsString();
    relatorio.QRLabel3->Caption = "Data Pagamento: " + DateToStr(pagamento.FieldByName("Data_Pagamento").AsDateTime());
    relatorio.QRLabel11->Caption = "Número Pagamento: " + pagamento.FieldByName("Sequencial_Pagamento").AsString();
    // The report's own query failing is the user's to know; only the preview may fail quietly.
    relatorio.Q_Relatorio.Close();
    relatorio.Q_Relatorio.ParamByName("sequencial_pagamento").SetAsFloat(PagamentoRemessa);
    relatorio.Q_Relatorio.Open();
    try {
        relatorio.Preview();
    } catch (...) {
    }
}

[[noreturn]] void RelataECancela(TF_Enviar_Pagamento_Banco& envio) {
    MostraRelatorio(envio);
    Cancela(QStringLiteral("Envio do arquivo cancelado !"), TMsgDlgType::mtInformation);
}

// The remittance folder configured for the account, with its final
// separator; none when it is missing or is no folder, which would take the
// file elsewhere or lose it.
std::optional<QString> PastaConfigurada(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio) {
    TQuery& parametro = *envio.Q_Parametro;
    const QString diretorio = parametro.IsEmpty() ? QString() : parametro.FieldByName("diretorio_arquivo_remessa").AsString();
    const bool falta = g.DiretorioEstrito ? diretorio.trimmed().isEmpty() : diretorio.isEmpty();
    if (falta || !QFileInfo(diretorio).isDir()) return std::nullopt;
    return diretorio.endsWith(u'/') ? diretorio : diretorio + u'/';
}

QString Diretorio(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio) {
    const std::optional<QString> pasta = PastaConfigurada(g, envio);
    if (!pasta) Cancela(QStringLiteral("É necessário parametrizar o diretório do arquivo de remessa!"), TMsgDlgType::mtError);
    return *pasta;
}

struct TArquivoRemessa {
    QString diretorio;  // as configured, with its final separator
    QString caminho;    // the folder and the file name in upper case
    QString nomePuro;   // without folder and extension: what NOME_ARQUIVO keeps
    // The file under the name is the one a run killed before its marking wrote of this batch.
    bool daExecucaoInterrompida = false;
};

TArquivoRemessa NaPasta(const QString& diretorio, const QString& nomePuro, const QString& extensao) {
    return {diretorio, diretorio + nomePuro + extensao, nomePuro};
}

// The name the run computes: the day and the payment date's counter, in the configured folder.
TArquivoRemessa NomeDoArquivo(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio) {
    const QString diretorio = Diretorio(g, envio);
    TQuery& remessa = *envio.Q_Remessa;
    remessa.Close();
    remessa.ParamByName("data").SetAsDateTime(envio.Q_Pagamento->FieldByName("data_pagamento").AsDateTime());
    remessa.Open();
    return NaPasta(diretorio, "PG" + FormatDateTime("ddmm", Date()) + PreencheZeros(remessa.FieldByName("remessa").AsString(), 2),
                   g.Extensao);
}

// The width of TORVA_FIN.PAGAMENTO_ELETRONICO.NOME_ARQUIVO.
constexpr qsizetype LarguraNomeArquivo = 60;

// The name the user typed without the folder; a dialog gives it back with
// the folder's path when the user stayed in it. Any other path keeps its
// separator, and the name is refused.
QString NomeSemPasta(const QString& resposta, const QString& diretorio) {
    const qsizetype barra = resposta.lastIndexOf(u'/');
    const bool naPasta = barra >= 0 && QDir::isAbsolutePath(resposta) &&
                         QDir::cleanPath(resposta.left(barra + 1)) == QDir::cleanPath(QDir(diretorio).absolutePath());
    return naPasta ? resposta.mid(barra + 1) : resposta;
}

// The form the host's counter reads: the pure name's last two characters
// are digits, and every other place of the name holds what the run writes.
bool NomeValido(const QString& nome, const QString& extensao) {
    static const QRegularExpression Forma(QRegularExpression::anchoredPattern(QStringLiteral("PG[0-9]{6,}")));
    const QString puro = nome.chopped(std::min(nome.size(), extensao.size()));
    return nome.endsWith(extensao) && puro.size() <= LarguraNomeArquivo && Forma.match(puro).hasMatch();
}

QString RegraDoNome(const TGeradorRemessa& g, const QString& diretorio) {
    return QStringLiteral("O nome do arquivo deve ser PG, o dia e o mês com quatro dígitos e o contador com dois dígitos ou "
                          "mais, seguidos de %1 (como PG%2%3), com até %4 caracteres antes de %1 e sem pasta: o arquivo "
                          "fica em %5. Por favor, digite outro nome!")
        .arg(g.Extensao, FormatDateTime("ddmm", Date()), "01" + g.Extensao)
        .arg(LarguraNomeArquivo)
        .arg(diretorio);
}

// The dialog until it gives a name of that form, joined to the folder; a cancel ends the run.
TArquivoRemessa NomeDigitado(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco_Senha& senha, const TArquivoRemessa& atual) {
    for (;;) {
        senha.OpenDialog1->FileName = atual.caminho;
        if (!senha.OpenDialog1->Execute()) Abort();
        const QString nome = NomeSemPasta(senha.OpenDialog1->FileName, atual.diretorio).toUpper();
        if (NomeValido(nome, g.Extensao)) return NaPasta(atual.diretorio, nome.chopped(g.Extensao.size()), g.Extensao);
        MessageDlg(RegraDoNome(g, atual.diretorio), TMsgDlgType::mtWarning, mbOK);
    }
}

// No longer than a line of any layout: a longer one is of no remittance of ours.
constexpr qsizetype MaiorLinha = 4096;

// The lines just written, but for the moment of writing their time fields carry.
bool DaExecucaoInterrompida(const QString& caminho) {
    TTextFile existente;
    const auto fecha = qScopeGuard([] { ArqRemessa.Close(); });
    try {
        existente.Reset(caminho, MaiorLinha);
        ArqRemessa.Reset(ArqRemessa.FileName());
        for (qint64 n = 1; !ArqRemessa.Eof(); ++n)
            if (existente.Eof() || !MesmoRegistro(n, ArqRemessa.ReadLn(), existente.ReadLn())) return false;
        return existente.Eof();
    } catch (const EInOutError&) {
        return false;  // no text file of lines
    }
}

std::optional<TArquivoRemessa> Deixado(const TGeradorRemessa& g, const QString& caminho);
TArquivoRemessa NomeDoEnvio(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, TF_Enviar_Pagamento_Banco_Senha& senha,
                            const TArquivoRemessa& calculado, const std::optional<TArquivoRemessa>& deixado);

// The computed name when it is free, else one the user types. A link is
// never written through. The batch is read again before a name is taken:
// a file another run of the batch recorded since this one started (killed
// after it took its name, or its commit lost) is taken as a killed run's,
// as at the start, and never followed by a second file.
TArquivoRemessa NomeLivre(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, TF_Enviar_Pagamento_Banco_Senha& senha,
                          TArquivoRemessa arquivo) {
    for (;;) {
        const TEstadoPagamento estado = ConfereAprovado(g, envio);
        if (const std::optional<TArquivoRemessa> outro = Deixado(g, estado.arquivoEmEnvio))
            return NomeDoEnvio(g, envio, senha, arquivo, outro);
        if (!NameTaken(arquivo.caminho)) return arquivo;
        if (QFileInfo(arquivo.caminho).isSymLink()) {
            MessageDlg("O arquivo " + arquivo.caminho +
                           " é um link: a remessa não é gravada através de links. Por favor, digite outro nome!",
                       TMsgDlgType::mtWarning, mbOK);
        } else {
            MessageDlg("O arquivo " + arquivo.caminho + " já existe no diretório! Por favor, digite outro nome!",
                       TMsgDlgType::mtWarning, mbOK);
        }
        arquivo = NomeDigitado(g, senha, arquivo);
    }
}

// The file a killed run of the batch left at the path it recorded, when it is there.
std::optional<TArquivoRemessa> Deixado(const TGeradorRemessa& g, const QString& caminho) {
    const QFileInfo entrada(caminho);
    if (caminho.isEmpty() || entrada.isSymLink() || !entrada.isFile()) return std::nullopt;
    return TArquivoRemessa{entrada.path() + u'/', caminho, entrada.fileName().chopped(g.Extensao.size()), true};
}

// Whether the file ends short of a whole one: nothing, or no line end
// after its last line, or fewer bytes than the batch's own file, when this
// run wrote it (`inteiro`, else 0). No bank takes it whole.
bool Cortado(const QString& caminho, qint64 inteiro) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly) || arquivo.size() < std::max<qint64>(inteiro, 2)) return true;
    return !arquivo.seek(arquivo.size() - 2) || arquivo.read(2) != "\r\n";
}

void ApagaDeixado(const TArquivoRemessa& deixado) {
    if (!QFile::remove(deixado.caminho))
        throw EInOutError("Não foi possível apagar o arquivo " + deixado.caminho +
                          ": verifique as permissões da pasta e envie o pagamento novamente.");
}

// Whether the batch went to the bank in the file a killed run left, as the
// user says: a file it did not go in is removed, and a cancel ends the run.
// A cut file went in no whole remittance: it is removed unasked.
bool EnviadoNoDeixado(const TArquivoRemessa& deixado, qint64 inteiro) {
    if (Cortado(deixado.caminho, inteiro)) {
        ApagaDeixado(deixado);
        return false;
    }
    switch (MessageDlg("O arquivo " + deixado.caminho +
                           " deste pagamento foi gravado por um envio interrompido antes de marcar o pagamento como enviado,"
                           " e pode já ter ido ao banco. Sim: o pagamento foi enviado neste arquivo, marque-o como enviado."
                           " Não: apague este arquivo e grave um novo. Cancelar: não faça nada.",
                       TMsgDlgType::mtConfirmation, mbYesNoCancel)) {
    case mrYes: return true;
    case mrNo: ApagaDeixado(deixado); return false;
    default: Abort();
    }
}

// The name the file takes: the file a killed run of the batch left on the
// same day, when it has the same lines (but for their time) or the user
// says the batch went in it; else a free one. Never two files of one batch.
TArquivoRemessa NomeDoEnvio(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, TF_Enviar_Pagamento_Banco_Senha& senha,
                            const TArquivoRemessa& calculado, const std::optional<TArquivoRemessa>& deixado) {
    if (deixado && (DaExecucaoInterrompida(deixado->caminho) ||
                    EnviadoNoDeixado(*deixado, QFileInfo(ArqRemessa.FileName()).size())))
        return *deixado;
    return NomeLivre(g, envio, senha, calculado);
}

std::function<void(TEtapaRemessa)> Etapa;

void Passa(TEtapaRemessa etapa) {
    if (Etapa) Etapa(etapa);
}

// The file as written, under its temporary name, removed unless it took its
// own, and the file it is (its device and inode), so that a file another
// run took from the name is known.
struct TEscrito {
    QString caminho;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    TEscrito() = default;
    TEscrito(const TEscrito&) = delete;
    TEscrito& operator=(const TEscrito&) = delete;
    ~TEscrito() {
        if (!caminho.isEmpty() && !Tomado()) QFile::remove(caminho);
    }
    // Whether the name no longer gives this file: another run took it.
    bool Tomado() const {
        struct stat estado {};
        return ::lstat(QFile::encodeName(caminho).constData(), &estado) != 0 || estado.st_dev != dispositivo ||
               estado.st_ino != inode;
    }
};

// The file a name gives, as the system tells files apart; none when it gives none.
std::pair<dev_t, ino_t> Identidade(const QString& caminho) {
    struct stat estado {};
    if (::lstat(QFile::encodeName(caminho).constData(), &estado) != 0) return {};
    return {estado.st_dev, estado.st_ino};
}

// Another run of the batch took the file from the folder as its own
// earlier runs': it sends the batch, and this one writes nothing.
[[noreturn]] void RecusaTomado(TF_Enviar_Pagamento_Banco& envio) {
    Cancela("O pagamento " + envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsString() +
                " está sendo enviado por outro envio, que apagou o arquivo que este gravava: nada foi gravado agora."
                " Atualize a lista de pagamentos!",
            TMsgDlgType::mtWarning);
}

enum class TEmEnvio { Registrado, NaoAprovado, OutroEnvio };

// The path the file is about to take and the day, kept with the batch
// while it is approved, committed in a transaction of its own. Under the
// batch's row lock, which a mark holds from before its rename to its end:
// a path another run of the batch recorded whose file is there (the run
// killed after its rename, or its commit lost) is never replaced, and
// that file's fate is decided first.
TEmEnvio RegistraEmEnvio(const TGeradorRemessa& g, double sequencial, const QString& caminho) {
    TDatabase& db = BaseDeDados();
    db.StartTransaction();
    const TEstadoPagamento estado = EstadoDoPagamento(g, sequencial);
    const TEmEnvio registro = estado.situacao != u"A" ? TEmEnvio::NaoAprovado
                              : estado.arquivoEmEnvio != caminho && Deixado(g, estado.arquivoEmEnvio) ? TEmEnvio::OutroEnvio
                                                                                                       : TEmEnvio::Registrado;
    if (registro != TEmEnvio::Registrado) {
        db.Rollback();
        return registro;
    }
    auto registra = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PAGAMENTO_ELETRONICO ",
                               "   SET ARQUIVO_EM_ENVIO = :arquivo_em_envio, DATA_ARQUIVO_EM_ENVIO = :data ",
                               " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento"});
    registra->ParamByName("arquivo_em_envio").SetAsString(caminho);
    registra->ParamByName("data").SetAsDateTime(Date());
    registra->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
    registra->ExecSQL();
    db.Commit();
    return registro;
}

// A path that took no file of the batch is forgotten, so that no rerun
// takes what comes there later for the batch's.
void EsqueceEmEnvio(const TGeradorRemessa& g, double sequencial, const QString& caminho) noexcept {
    try {
        auto esquece = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PAGAMENTO_ELETRONICO ",
                                  "   SET ARQUIVO_EM_ENVIO = NULL, DATA_ARQUIVO_EM_ENVIO = NULL ",
                                  " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento",
                                  "   AND ARQUIVO_EM_ENVIO = :arquivo_em_envio"});
        esquece->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
        esquece->ParamByName("arquivo_em_envio").SetAsString(caminho);
        esquece->ExecSQL();
    } catch (const std::exception&) {
        // The error in hand, if any, is the one to tell; a path left only costs a question.
    }
}

// A problem of an item found outside the check pass: its title, its supplier and the message.
struct TProblema {
    double titulo, fornecedor;
    QString mensagem;
};

// The batch's titles that went to the bank in another batch it has not answered.
QList<TProblema> EnviadosEmOutro(const TGeradorRemessa& g, double sequencial) {
    auto outros = NovaQuery(
        QStringList{"select " + Comentario(g) + " p.sequencial_pagamento, p.nome_arquivo, i.sequencial_titulo_pagar,",
                    "       t.codigo_fornecedor",
                    "  from torva_fin.item_pagamento_eletronico i, torva_fin.pagamento_eletronico p, torva_fin.titulo_pagar t",
                    " where i.sequencial_titulo_pagar in (select sequencial_titulo_pagar from torva_fin.item_pagamento_eletronico",
                    "                                      where sequencial_pagamento = :sequencial_pagamento)",
                    "   and t.sequencial_titulo_pagar = i.sequencial_titulo_pagar"} +
        NaoRespondidoEmOutro + QStringList{" order by i.sequencial_titulo_pagar, p.sequencial_pagamento"});
    outros->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
    outros->Open();
    QList<TProblema> problemas;
    for (; !outros->Eof(); outros->Next())
        problemas.append({outros->Fields(2).AsFloat(), outros->Fields(3).AsFloat(), JaEnviado(*outros)});
    return problemas;
}

// The batch's titles settled since the check pass.
QList<TProblema> LiquidadosDesde(const TGeradorRemessa& g, double sequencial) {
    auto liquidados = NovaQuery({"select " + Comentario(g) + " t.sequencial_titulo_pagar, t.codigo_fornecedor",
                                 "  from torva_fin.titulo_pagar t",
                                 " where t.sequencial_titulo_pagar in (select sequencial_titulo_pagar",
                                 "                                       from torva_fin.item_pagamento_eletronico",
                                 "                                      where sequencial_pagamento = :sequencial_pagamento)",
                                 "   and t.data_baixa is not null", " order by t.sequencial_titulo_pagar"});
    liquidados->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
    liquidados->Open();
    QList<TProblema> problemas;
    for (; !liquidados->Eof(); liquidados->Next())
        problemas.append({liquidados->Fields(0).AsFloat(), liquidados->Fields(1).AsFloat(), JaLiquidado});
    return problemas;
}

TVerificacaoDosItens::TVerificacaoDosItens(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio)
    : gerador(g), pagamento(envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat()) {
    for (const TProblema& p : LiquidadosDesde(g, pagamento)) liquidados.insert(p.titulo, p.fornecedor);
    for (const TProblema& p : EnviadosEmOutro(g, pagamento)) enviados[p.titulo] << p.mensagem;
}

QString TVerificacaoDosItens::TipoPessoa(double fornecedor) {
    if (!pessoas) {
        auto lidas = NovaQuery({"select " + Comentario(gerador) + " f.codigo_fornecedor, f.tipo_pessoa from torva_mat.fornecedor f",
                                " where f.codigo_fornecedor in (select t.codigo_fornecedor",
                                "   from torva_fin.item_pagamento_eletronico i, torva_fin.titulo_pagar t",
                                "  where i.sequencial_pagamento = :sequencial_pagamento",
                                "    and t.sequencial_titulo_pagar = i.sequencial_titulo_pagar)"});
        lidas->ParamByName("sequencial_pagamento").SetAsFloat(pagamento);
        lidas->Open();
        pessoas.emplace();
        for (; !lidas->Eof(); lidas->Next()) pessoas->insert(lidas->Fields(0).AsFloat(), lidas->Fields(1).AsString());
    }
    return pessoas->value(fornecedor);
}

// The batch's row, then its titles' rows in their keys' order, locked
// until the transaction ends: a run of another batch of some of the same
// titles locks them in the same order, so that neither holds one the
// other waits for while it waits for one the other holds, and what each
// reads after its locks the other has committed.
void ReservaPagamento(const TGeradorRemessa& g, double sequencial) {
    TravaLinha(QStringLiteral("TORVA_FIN.PAGAMENTO_ELETRONICO"), QStringLiteral("SEQUENCIAL_PAGAMENTO"), sequencial);
    auto titulos = NovaQuery({"SELECT " + Comentario(g) + " T.SEQUENCIAL_TITULO_PAGAR FROM TORVA_FIN.TITULO_PAGAR T",
                              " WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT SEQUENCIAL_TITULO_PAGAR",
                              "                                       FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO",
                              "                                      WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento)",
                              " ORDER BY T.SEQUENCIAL_TITULO_PAGAR FOR UPDATE"});
    titulos->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
    titulos->Open();
}

// A step of the mark before its writes: a deadlock or a lock wait past its
// time ends the transaction, and the user is told to send again.
template <typename Passo>
auto NaMarca(double sequencial, Passo&& passo) {
    try {
        return passo();
    } catch (const EDatabaseError& e) {
        // The error in hand is the one to tell; ending the transaction only tidies.
        try {
            if (TDatabase& db = BaseDeDados(); db.InTransaction()) db.Rollback();
        } catch (const std::exception&) {
        }
        throw EDatabaseError("O pagamento " + QString::number(sequencial, 'f', 0) + " não pôde ser marcado como enviado: " +
                             e.Message() + "\nNada foi gravado: envie o pagamento novamente.");
    }
}

// The session lost once the file stood under its name: whether the mark
// went is the server's to know, so the file stays, and the next run of the
// batch finds it recorded and decides.
[[noreturn]] void ConexaoCaiuNaMarca(TF_Enviar_Pagamento_Banco& envio, const TArquivoRemessa& arquivo) {
    Cancela("A conexão com o servidor caiu enquanto o pagamento " +
                envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsString() +
                " era marcado como enviado, e não se sabe se a marca foi gravada. O arquivo " + arquivo.caminho +
                " fica na pasta: não o envie ao banco agora. Quando a conexão voltar, envie o pagamento novamente: o "
                "próximo envio deste pagamento vê se ele já foi enviado neste arquivo ou o decide com você.",
            TMsgDlgType::mtError);
}

// The account's counter, the file name and the sent mark go in together,
// and the file takes its name inside the same transaction, the run's own
// (the host's is refused at the start): a batch is marked only with its
// file, and a file under its name is a sent one, or one a rerun takes as
// its own. Its path is recorded with the batch and committed before it
// takes the name, so that a rerun finds it on any day. Under the locks of
// the batch and its titles, the mark requires the batch still approved,
// and a new file none of its titles settled or sent since the check pass
// in another batch the bank has not answered: else nothing is changed, and
// the titles are logged. Only a mark the server refused takes the file
// from its name; one whose commit's outcome is unknown leaves it there.
enum class TMarca { Marcado, NaoAprovado, TitulosRecusados, Tomado, OutroEnvio };
TMarca MarcaEnviado(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, const TArquivoRemessa& arquivo,
                    TEscrito& escrito) {
    TQuery& pagamento = *envio.Q_Pagamento;
    const double sequencial = pagamento.FieldByName("sequencial_pagamento").AsFloat();
    TDatabase& db = BaseDeDados();
    const bool registrado = !arquivo.daExecucaoInterrompida;
    if (registrado) switch (NaMarca(sequencial, [&] { return RegistraEmEnvio(g, sequencial, arquivo.caminho); })) {
        case TEmEnvio::Registrado: break;
        case TEmEnvio::NaoAprovado: return TMarca::NaoAprovado;
        case TEmEnvio::OutroEnvio: return TMarca::OutroEnvio;
        }
    bool marcado = false;
    const auto esquece = qScopeGuard([&] {
        if (registrado && !marcado) EsqueceEmEnvio(g, sequencial, arquivo.caminho);
    });
    // Another run of the batch that recorded its own path since is the one to name its file.
    const bool outroEnvio = NaMarca(sequencial, [&] {
        db.StartTransaction();
        ReservaPagamento(g, sequencial);
        return registrado && EstadoDoPagamento(g, sequencial).arquivoEmEnvio != arquivo.caminho;
    });
    if (outroEnvio) {
        db.Rollback();
        return TMarca::OutroEnvio;
    }
    bool renomeado = false;
    std::pair<dev_t, ino_t> proprio{};
    try {
        auto enviado = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PAGAMENTO_ELETRONICO ",
                                 "   SET SITUACAO = 'E', ARQUIVO_EM_ENVIO = NULL, DATA_ARQUIVO_EM_ENVIO = NULL ",
                                 " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento", "   AND SITUACAO = 'A'"});
        enviado->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
        // A file a killed run left under its name may have gone to the bank already, and is not refused for it.
        QList<TProblema> recusados;
        if (registrado) {
            recusados = LiquidadosDesde(g, sequencial);
            recusados += EnviadosEmOutro(g, sequencial);
        }
        if (!recusados.isEmpty()) {
            db.Rollback();
            for (const TProblema& p : recusados) GravaLogRemessa(p.mensagem, p.titulo, p.fornecedor);
            return TMarca::TitulosRecusados;
        }
        enviado->ExecSQL();
        if (enviado->RowsAffected() != 1) {
            db.Rollback();
            return TMarca::NaoAprovado;
        }
        auto contador = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO ",
                                  "   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 ",
                                  " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL"});
        contador->ParamByName("SEQUENCIAL").SetAsFloat(pagamento.FieldByName("sequencial_conta_corrente").AsFloat());
        contador->ExecSQL();
        auto nome = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PAGAMENTO_ELETRONICO ",
                              "   SET NOME_ARQUIVO = :nome_arquivo_puro ", "WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento "});
        nome->ParamByName("nome_arquivo_puro").SetAsString(arquivo.nomePuro);
        nome->ParamByName("sequencial_pagamento").SetAsFloat(sequencial);
        nome->ExecSQL();
        if (!arquivo.daExecucaoInterrompida) {
            if (escrito.Tomado()) {
                db.Rollback();
                return TMarca::Tomado;
            }
            // Never over another entry: a file or link that came meanwhile stays as it is.
            bool novo = false;
            try {
                novo = RenameNew(escrito.caminho, arquivo.caminho);
            } catch (const EInOutError&) {
                if (!escrito.Tomado()) throw;
                db.Rollback();  // taken between the look above and the rename
                return TMarca::Tomado;
            }
            if (!novo)
                throw EInOutError("Não foi possível gravar o arquivo " + arquivo.caminho +
                                  ": verifique se outro arquivo com este nome foi criado e gere a remessa novamente.");
            escrito.caminho.clear();
            renomeado = true;
            proprio = Identidade(arquivo.caminho);
        }
        Passa(TEtapaRemessa::Renomeado);
        // A share whose renames replace lets another program put its file under the name: the batch is not marked with it.
        if (renomeado && Identidade(arquivo.caminho) != proprio) {
            renomeado = false;  // the file there is not this run's to remove
            throw EInOutError("O arquivo " + arquivo.caminho +
                              " foi substituído por outro enquanto o pagamento era marcado como enviado: nada foi marcado. "
                              "Verifique que programa gravou com este nome na pasta e gere a remessa novamente.");
        }
        db.Commit();
        marcado = true;
    } catch (const EConnectionLost&) {
        if (registrado && !renomeado) throw;  // nothing stands under the name
        ConexaoCaiuNaMarca(envio, arquivo);
    } catch (...) {
        try {
            if (db.InTransaction()) db.Rollback();
        } catch (const EConnectionLost&) {
            if (renomeado) ConexaoCaiuNaMarca(envio, arquivo);
        } catch (const std::exception&) {
        }
        // The server refused the mark, and the file that would have gone without it goes.
        if (renomeado) QFile::remove(arquivo.caminho);
        throw;
    }
    return TMarca::Marcado;
}

// Another run of the batch recorded its own file while this one wrote: that
// file's fate is decided by the next run, and this one writes nothing.
[[noreturn]] void RecusaOutroEnvio(TF_Enviar_Pagamento_Banco& envio) {
    Cancela("Outro envio do pagamento " + envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsString() +
                " gravou o seu arquivo enquanto este gravava: nada foi gravado agora. Atualize a lista de pagamentos e, se "
                "o pagamento ainda estiver aprovado, envie-o novamente: o envio decide o que fazer com aquele arquivo.",
            TMsgDlgType::mtWarning);
}

// The batch marked as sent with its file, and the user told; refused when
// another run sent it first.
void Marca(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, const TArquivoRemessa& nome, TEscrito& escrito) {
    switch (MarcaEnviado(g, envio, nome, escrito)) {
    case TMarca::Marcado: break;
    case TMarca::NaoAprovado:
        RecusaNaoAprovado(g, envio, EstadoDoPagamento(g, envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat()));
    case TMarca::TitulosRecusados: RelataECancela(envio);
    case TMarca::Tomado: RecusaTomado(envio);
    case TMarca::OutroEnvio: RecusaOutroEnvio(envio);
    }
    MessageDlg("Arquivo " + nome.caminho + g.FimMensagemGerado, TMsgDlgType::mtInformation, mbOK);
}

// What the run's figures were before the file was written.
struct TFiguras {
    TF_Enviar_Pagamento_Banco_Senha senha;
    double detalhes;
};

TFiguras Figuras(const TF_Enviar_Pagamento_Banco_Senha& senha) { return {senha, QtdeDetalhes}; }

void Restaura(TF_Enviar_Pagamento_Banco_Senha& senha, const TFiguras& f) {
    senha.SomaValoresPagamento = f.senha.SomaValoresPagamento;
    senha.ValorTotalPagar = f.senha.ValorTotalPagar;
    senha.QtdeRegistrosControle = f.senha.QtdeRegistrosControle;
    senha.QtdeRegistrosArquivo = f.senha.QtdeRegistrosArquivo;
    QtdeDetalhes = f.detalhes;
}

// The hidden name of the files a run of the batch writes for the name,
// before their random part: ".PG151200.REM.9.".
QString Prefixo(const TArquivoRemessa& arquivo, double lote) {
    return "." + QFileInfo(arquivo.caminho).fileName() + "." + QString::number(lote, 'f', 0) + ".";
}

// Whether the name is of a run's hidden file, and its batch, which the
// runs of earlier versions left out.
bool DeUmEnvio(const QString& nome, std::optional<double>& lote) {
    static const QRegularExpression Forma(QStringLiteral("^\\.PG.*?(?:\\.([0-9]+))?\\.[A-Za-z0-9]{16}\\.tmp$"));
    const QRegularExpressionMatch m = Forma.match(nome);
    lote = m.hasCaptured(1) ? std::optional<double>(m.captured(1).toDouble()) : std::nullopt;
    return m.hasMatch();
}

// The folder's own clock, by a file made there and gone: the file server's,
// which every workstation's files are dated by. None where nothing can be made.
std::optional<QDateTime> AgoraNaPasta(const QString& diretorio) {
    TTextFile relogio;
    try {
        relogio.RewriteNew(diretorio, QStringLiteral(".relogio."));
        relogio.Close();
    } catch (const EInOutError&) {
        return std::nullopt;
    }
    const QDateTime agora = QFileInfo(relogio.FileName()).lastModified();
    QFile::remove(relogio.FileName());
    return agora;
}

// What runs killed while they wrote left in the folder, on any day and
// under any name. No lock decides, as a share may keep locks to one
// machine: a hidden file goes when it is of this batch, whose earlier runs
// this one takes over (one still writing is told at its end), when the
// database no longer holds its batch as to be sent, or when it is older
// than any run takes, a day by the folder's own clock. Another batch's
// state is read without waiting for its mark: a file of a batch at its
// mark is a live run's, kept while the batch reads as to be sent.
void RemoveDeixados(const TGeradorRemessa& g, const QString& diretorio, double lote) {
    const QDir pasta(diretorio);
    const QStringList nomes = pasta.entryList({QStringLiteral(".PG*.tmp")}, QDir::Files | QDir::Hidden);
    if (nomes.isEmpty()) return;
    const std::optional<QDateTime> agora = AgoraNaPasta(diretorio);
    QHash<double, bool> aprovados;
    for (const QString& nome : nomes) {
        std::optional<double> dele;
        if (!DeUmEnvio(nome, dele)) continue;
        const QFileInfo arquivo(pasta.filePath(nome));
        bool deixado = agora && arquivo.lastModified().addDays(1) <= *agora;
        if (dele && !deixado) {
            if (!aprovados.contains(*dele))
                aprovados.insert(*dele, *dele != lote && EstadoDoPagamento(g, *dele, TLeitura::SemEsperar).situacao == u"A");
            deixado = !aprovados.value(*dele);
        }
        if (deixado) QFile::remove(arquivo.filePath());
    }
}

// The writer's records, each checked as built: a fault of a field is the
// item's problem, or the batch's in a control record.
void EscreveConferindo(const TGeradorRemessa& g, TGeracaoRemessa& geracao) {
    ConfereAoGravar([&] { NumaLeitura([&] { g.Escreve(geracao); }); },
                    [&](const QString& falha, const QString& referencia) {
                        if (referencia.isEmpty()) GravaLogRemessa(falha, 0, 0);
                        else geracao.Registra(falha);
                    });
}

// The hidden file created new; one a clean-up took as it was made is made again.
void CriaNovo(const TArquivoRemessa& arquivo, double lote, TEscrito& escrito) {
    for (;;) {
        ArqRemessa.RewriteNew(arquivo.diretorio, Prefixo(arquivo, lote));
        escrito.caminho = ArqRemessa.FileName();
        struct stat estado {};
        if (::fstat(ArqRemessa.Handle(), &estado) != 0) return;
        escrito.dispositivo = estado.st_dev;
        escrito.inode = estado.st_ino;
        Passa(TEtapaRemessa::Criado);
        if (!escrito.Tomado()) return;
    }
}

// The disk's refusal told by the file the batch goes in, not the hidden one
// it is written under.
template <typename Escrita>
void ComoRemessa(const TArquivoRemessa& arquivo, Escrita&& escrita) {
    try {
        escrita();
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == 0) throw;
        throw EInOutError("Não foi possível gravar o arquivo de remessa " + arquivo.caminho + ": " +
                              SystemErrorText(e.ErrorCode()) +
                              (e.ErrorCode() == ENOSPC ? ". O disco está cheio: libere espaço e gere a remessa novamente."
                                                       : ". Verifique a pasta e gere a remessa novamente."),
                          e.ErrorCode());
    }
}

// Into a file created new in the remittance folder, hidden under a name
// nobody can predict; false when the check of the file read back found a
// fault. A field's fault is reported and cancels the run.
bool EscreveEVerifica(const TGeradorRemessa& g, TGeracaoRemessa& geracao, const TArquivoRemessa& arquivo,
                      TEscrito& escrito) {
    TF_Enviar_Pagamento_Banco_Senha& senha = geracao.Senha;
    try {
        LimpaMapaRemessa();
        ComoRemessa(arquivo, [&] {
            CriaNovo(arquivo, PagamentoRemessa, escrito);
            senha.SomaValoresPagamento = 0;
            QtdeDetalhes = 0;
            EscreveConferindo(g, geracao);
            Passa(TEtapaRemessa::Escrito);
            ArqRemessa.Close();
        });
        if (escrito.Tomado()) RecusaTomado(geracao.Envio);
        if (HaProblemas(g)) {
            ErroArquivoRemessa = 1;
            RelataECancela(geracao.Envio);
        }
        try {
            ValidaArquivoRemessa(senha, geracao.Envio);
        } catch (const EInOutError&) {
            // Taken between the look above and the reading back: the run that took it tells the batch's fate.
            if (escrito.Tomado()) RecusaTomado(geracao.Envio);
            throw;
        }
        Passa(TEtapaRemessa::Verificado);
    } catch (...) {
        // The error in hand is the one to tell; closing what it left only tidies.
        try {
            ArqRemessa.Close();
        } catch (const std::exception&) {
        }
        throw;
    }
    return ErroArquivoRemessa == 0;
}

}  // namespace

void TGeracaoRemessa::Registra(const QString& mensagem) const {
    if (const QString item = Item(); item != item_) {
        item_ = item;
        doItem_.clear();
    }
    doItem_ << mensagem;
    GravaLogRemessa(mensagem, Arquivo().FieldByName("sequencial_titulo_pagar").AsFloat(),
                    Arquivo().FieldByName("codigo_fornecedor").AsFloat());
}

bool TGeracaoRemessa::Registrou(std::initializer_list<QString> mensagens) const {
    return Item() == item_ &&
           std::any_of(mensagens.begin(), mensagens.end(), [this](const QString& m) { return doItem_.contains(m); });
}

QString TGeracaoRemessa::Item() const { return SeuNumero()(TContextoRegistro(Envio, Senha)).value_or(QString()); }

void ExecutaRemessa(const TGeradorRemessa& Gerador, TF_Enviar_Pagamento_Banco& Envio,
                    TF_Enviar_Pagamento_Banco_Senha& Senha) {
    const double lote = Envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat();
    ExigeSessaoSemTransacao("A remessa do pagamento " + QString::number(lote, 'f', 0));
    const THourglass ampulheta;
    // Whatever the run decides of its batch, what killed runs left goes.
    if (const std::optional<QString> pasta = PastaConfigurada(Gerador, Envio)) RemoveDeixados(Gerador, *pasta, lote);
    const TEstadoPagamento estado = ConfereAprovado(Gerador, Envio);
    std::optional<TArquivoRemessa> deixado = Deixado(Gerador, estado.arquivoEmEnvio);
    // A day later the file may have gone to the bank: nothing is written before the user says.
    if (deixado && DateOf(estado.diaEmEnvio) != DateOf(Date())) {
        TEscrito nenhum;
        if (EnviadoNoDeixado(*deixado, 0)) return Marca(Gerador, Envio, *deixado, nenhum);
        deixado.reset();
    }
    PagamentoRemessa = Envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat();
    auto limpa = NovaQuery({"DELETE TORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento"});
    limpa->ParamByName("sequencial_pagamento").SetAsFloat(PagamentoRemessa);
    limpa->ExecSQL();
    ErroArquivoRemessa = 0;

    TQuery& arquivo = *Envio.Q_Arquivo;
    TGeracaoRemessa geracao(Envio, Senha);
    NumaLeitura([&] {
        if (!CabeNoArquivo(Gerador, Envio)) return GravaLogRemessa(FalhaRegistrosDemais(), 0, 0);
        AbreItens(Envio);
        // A file the bank cannot number is told at once, before the checks that look each item up.
        if (Gerador.ContaArquivo && !Gerador.ContaArquivo(geracao)) return;
        VerificaPagamento(geracao);
        TVerificacaoDosItens verificacao(Gerador, Envio);
        for (arquivo.First(); !arquivo.Eof(); arquivo.Next()) VerificaItem(Gerador, geracao, verificacao);
    });
    Passa(TEtapaRemessa::ItensVerificados);
    if (HaProblemas(Gerador)) {
        ErroArquivoRemessa = 1;
        RelataECancela(Envio);
    }
    if (arquivo.IsEmpty()) Cancela(QStringLiteral("O pagamento não tem itens a enviar."), TMsgDlgType::mtWarning);

    const TArquivoRemessa calculado = NomeDoArquivo(Gerador, Envio);
    const TFiguras antes = Figuras(Senha);
    try {
        TEscrito escrito;
        if (!EscreveEVerifica(Gerador, geracao, calculado, escrito)) return;
        Marca(Gerador, Envio, NomeDoEnvio(Gerador, Envio, Senha, calculado, deixado), escrito);
    } catch (...) {
        Restaura(Senha, antes);
        throw;
    }
}

void SetEtapaRemessa(std::function<void(TEtapaRemessa)> Observador) { Etapa = std::move(Observador); }
