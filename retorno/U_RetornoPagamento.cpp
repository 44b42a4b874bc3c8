#include "retorno/U_RetornoPagamento.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

// Past the widest layout by far; a longer line is no return's.
constexpr qsizetype LinhaMaxima = 64 * 1024;

const char* const ColunasOcorrencia[] = {"IR1", "IR2", "IR3", "IR4", "IR5"};

QString DescreveColunas(TColunas c) {
    return c.De == c.Ate ? QStringLiteral("na coluna %1").arg(c.De) : QStringLiteral("nas colunas %1 a %2").arg(c.De).arg(c.Ate);
}

bool SoDigitos(const QString& texto) {
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

[[noreturn]] void Recusa(const TArquivoRetorno& a, const QString& caminho, const QString& problema) {
    const QString banco = a.BancoDoLeitor.isEmpty() ? QString() : QStringLiteral(" do banco ") + a.BancoDoLeitor;
    throw EInOutError(QStringLiteral("O arquivo %1 não é um retorno %2%3: %4. Escolha o arquivo de retorno que o banco enviou.")
                          .arg(caminho, a.Leiaute, banco, problema));
}

// The bank's own words for a remittance given as a return, then the silent abort.
[[noreturn]] void AvisaRemessa() {
    MessageDlg(QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"), TMsgDlgType::mtWarning, mbOK);
    throw EAbort();
}

// Reads the whole file, so its last details are never lost and nothing
// is written for a file that is no return of the reader's layout and bank.
// Gives the header.
QString ConfereArquivo(const TArquivoRetorno& a, const QString& caminho) {
    TTextFile arquivo;
    arquivo.Reset(caminho, LinhaMaxima);
    QString cabecalho, ultima;
    while (!arquivo.Eof()) {
        ultima = arquivo.ReadLn();
        if (arquivo.LinesRead() == 1) cabecalho = ultima;
        if (ultima.size() != a.Largura)
            Recusa(a, caminho,
                   QStringLiteral("a linha %1 tem %2 caracteres, não %3").arg(arquivo.LinesRead()).arg(ultima.size()).arg(a.Largura));
    }
    const int linhas = arquivo.LinesRead();
    arquivo.Close();
    if (linhas == 0) Recusa(a, caminho, QStringLiteral("o arquivo está vazio"));
    const auto registro = [&](const QString& tipo) {
        return QStringLiteral("registro \"%1\" %2").arg(tipo, DescreveColunas(a.TipoRegistro));
    };
    if (CampoBruto(cabecalho, a.TipoRegistro) != a.TipoCabecalho)
        Recusa(a, caminho, QStringLiteral("a linha 1 não é o cabeçalho do arquivo (%1)").arg(registro(a.TipoCabecalho)));
    const QString codigo = CampoBruto(cabecalho, a.CodigoArquivo);
    if (!a.CodigoRemessa.isEmpty() && codigo == a.CodigoRemessa) AvisaRemessa();
    if (a.CodigoRetorno.isEmpty() ? codigo.isEmpty() : codigo != a.CodigoRetorno)
        Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" %2, onde um retorno tem \"%3\"")
                               .arg(codigo, DescreveColunas(a.CodigoArquivo), a.CodigoRetorno));
    const QString banco = CampoBruto(cabecalho, a.Banco);
    if (a.Banco.De > 0 && (!SoDigitos(banco) || (!a.BancoDoLeitor.isEmpty() && banco != a.BancoDoLeitor)))
        Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" como banco, %2").arg(banco, DescreveColunas(a.Banco)));
    for (const auto& [colunas, marca] : a.MarcasCabecalho)
        if (CampoBruto(cabecalho, colunas) != marca)
            Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" %2, onde um retorno tem \"%3\"")
                                   .arg(CampoBruto(cabecalho, colunas), DescreveColunas(colunas), marca));
    if (linhas < 2 || CampoBruto(ultima, a.TipoRegistro) != a.TipoTrailer)
        Recusa(a, caminho, QStringLiteral("a última linha (%1) não é o trailer do arquivo (%2)").arg(linhas).arg(registro(a.TipoTrailer)));
    return cabecalho;
}

// A line being read, for the messages of its fields.
struct TOrigem {
    const QString& caminho;
    int numero;
    const QString& linha;
};

[[noreturn]] void CampoInvalido(const TOrigem& o, const char* campo, TColunas c, const QString& texto, const QString& esperado) {
    throw EConvertError(QStringLiteral("Arquivo %1, linha %2: o campo %3 (%4) tem \"%5\", que não é %6. Peça ao banco um novo "
                                       "arquivo de retorno.")
                            .arg(o.caminho)
                            .arg(o.numero)
                            .arg(QLatin1String(campo), DescreveColunas(c), texto, esperado));
}

enum class TFalta { Recusada, Vazia };

// A number: ASCII digits over the field's whole width, no sign, blank or
// exponent; a field the layout may leave blank can be all blanks, or
// missing from the segment, no value.
QString LeDigitos(const TOrigem& o, const char* campo, TColunas c, TFalta falta = TFalta::Recusada) {
    const QString texto = CampoBruto(o.linha, c);
    const int largura = c.Ate - c.De + 1;
    if (falta == TFalta::Vazia && (c.De <= 0 || texto == QString(largura, u' '))) return {};
    if (texto.size() != largura || !SoDigitos(texto)) CampoInvalido(o, campo, c, texto, QStringLiteral("um número de só dígitos"));
    return texto;
}

// Digits with two implied decimals, read as whole cents; a segment
// without the amount has nothing.
double LeValor(const TOrigem& o, const char* campo, TColunas c) {
    return c.De > 0 ? double(LeDigitos(o, campo, c).toLongLong()) / 100 : 0;
}

const struct {
    const char* nome;
    int dia, mes, ano, largura;  // positions from 0
} FormatosData[] = {
    {"DDMMAAAA", 0, 2, 4, 8}, {"AAAAMMDD", 6, 4, 0, 8}, {"DDMMAA", 0, 2, 4, 6}, {"AAMMDD", 4, 2, 0, 6}, {"DDMMAA", 0, 2, 4, 6},
};

const auto& DoFormato(TFormatoData formato) { return FormatosData[int(formato)]; }

int AnoDeDoisDigitos(int ano, TFormatoData formato) {
    if (formato == TFormatoData::DDMMAA_2000) return 2000 + ano;
    const int inicio = DecodeDate(Date()).year - 50;
    const int seculo = inicio - inicio % 100 + ano;
    return seculo < inicio ? seculo + 100 : seculo;
}

// A real day of the years banks' files carry.
std::optional<TDateTime> DataExata(const QString& texto, TFormatoData formato) {
    const auto& f = DoFormato(formato);
    if (texto.size() != f.largura || !SoDigitos(texto)) return std::nullopt;
    const int digitosAno = f.largura - 4;
    int ano = texto.mid(f.ano, digitosAno).toInt();
    if (digitosAno == 2) ano = AnoDeDoisDigitos(ano, formato);
    const QDate data(ano, texto.mid(f.mes, 2).toInt(), texto.mid(f.dia, 2).toInt());
    if (!data.isValid() || data.year() < 1900 || data.year() > 2099) return std::nullopt;
    return FromQDate(data);
}

TDateTime LeData(const TOrigem& o, const char* campo, TColunas c, TFormatoData formato) {
    const QString texto = CampoBruto(o.linha, c);
    const auto data = DataExata(texto, formato);
    if (!data) CampoInvalido(o, campo, c, texto, QStringLiteral("uma data ") + QLatin1String(DoFormato(formato).nome));
    return *data;
}

// Opening yields the placeholder row that fixes the columns; it goes at once.
void Esvazia(TQuery& retorno) {
    retorno.Close();
    retorno.Open();
    if (!retorno.IsEmpty()) retorno.Delete();
}

const TSegmentoRetorno* SegmentoTratado(const TLeitorRetorno& leitor, const QString& linha) {
    const TArquivoRetorno& a = leitor.Arquivo;
    if (!a.TipoDetalhe.isEmpty() && CampoBruto(linha, a.TipoRegistro) != a.TipoDetalhe) return nullptr;
    const QString segmento = CampoBruto(linha, a.Segmento);
    for (const TSegmentoRetorno& s : leitor.Segmentos) {
        if (a.Segmento.De > 0 && !s.Segmento.isNull() && segmento != s.Segmento) continue;
        if (!s.Variantes.isEmpty() && !s.Variantes.contains(Campo(linha, s.Variante))) continue;
        return leitor.Ignora && leitor.Ignora(linha) ? nullptr : &s;
    }
    return nullptr;
}

// What a lote header says of the details after it, until the next one.
struct TLote {
    QString formaLancamento{}, servico{};
    bool transferencias = false;
};

TLote LeLote(const TLeitorRetorno& leitor, const TOrigem& o) {
    TLote lote{LeDigitos(o, "FORMA_PAGAMENTO", leitor.Arquivo.FormaLancamento)};
    if (leitor.Arquivo.ServicoLote.De > 0) lote.servico = LeDigitos(o, "TIPO_DOCUMENTO", leitor.Arquivo.ServicoLote);
    lote.transferencias = !leitor.ServicoTransferencia.isEmpty() && lote.servico == leitor.ServicoTransferencia;
    return lote;
}

TReferencia LeReferencia(const TLeitorRetorno& leitor, const TSegmentoRetorno& s, const QString& linha, const TLote& lote) {
    if (leitor.ReferenciaDaLinha) return leitor.ReferenciaDaLinha(linha);
    if (lote.transferencias) {
        TReferencia referencia =
            leitor.Referencia(Campo(linha, s.SeuNumeroTransferencia.De > 0 ? s.SeuNumeroTransferencia : s.SeuNumero));
        referencia.Tipo = TTipoItem::Transferencia;
        return referencia;
    }
    const QString seuNumero = Campo(linha, s.SeuNumero);
    if (!leitor.TipoAntesDoNumero) return leitor.Referencia(seuNumero);
    const bool transferencia = seuNumero.startsWith(u'T');
    TReferencia referencia = leitor.Referencia(transferencia || seuNumero.startsWith(u'D') ? seuNumero.mid(1) : seuNumero);
    if (transferencia) referencia.Tipo = TTipoItem::Transferencia;
    return referencia;
}

// The item number the host's query gives for a modality, "0" for none.
QString ItemDaModalidade(TQuery& localizaPagamento, double idTituloPagarModalidade) {
    localizaPagamento.Close();
    localizaPagamento.ParamByName("id_titulo_pagar_modalidade").SetAsFloat(idTituloPagarModalidade);
    localizaPagamento.Open();
    return localizaPagamento.IsEmpty() ? QStringLiteral("0") : localizaPagamento.FieldByName("sequencial_item_pagamento").AsString();
}

std::optional<TItemEnviado> LocalizaItem(const TLeitorRetorno& leitor, TReferencia& referencia, TF_Processar_Retorno& form) {
    if (referencia.Tipo == TTipoItem::Rastreamento) {
        auto item = LocalizaModalidadeRastreamento(leitor.Comentario, referencia.Rastreamento);
        if (item) referencia.NumeroPagamento = ItemDaModalidade(*form.Q_LocalizaPagamento, item->IdTituloPagarModalidade);
        return item;
    }
    if (!referencia.Sequencial) return std::nullopt;
    if (referencia.Tipo == TTipoItem::Pagamento) return LocalizaItemPagamento(leitor.Comentario, *referencia.Sequencial);
    if (leitor.LocalizaTransferencias) return LocalizaItemTransferencia(leitor.Comentario, *referencia.Sequencial);
    return std::nullopt;
}

QStringList LeOcorrencias(const TLeitorRetorno& leitor, const TSegmentoRetorno& s, const QString& linha) {
    if (leitor.LeOcorrencias) return leitor.LeOcorrencias(linha);
    QStringList ocorrencias;
    for (TColunas colunas : s.Ocorrencias.value_or(leitor.Ocorrencias)) ocorrencias << Campo(linha, colunas);
    return ocorrencias;
}

// The return's columns are named by literals, so a name's address finds
// its field again, for every detail of every reading.
TField& Coluna(TQuery& retorno, const char* coluna) {
    static std::unordered_map<const char*, TFieldRef> campos;
    auto campo = campos.find(coluna);
    if (campo == campos.end()) campo = campos.emplace(coluna, TFieldRef(QString::fromLatin1(coluna))).first;
    return campo->second.In(retorno);
}

// Each value goes through its column's type: texts are cut to their
// width, numbers are parsed, the empty text leaves the column empty.
void Grava(TQuery& retorno, const char* coluna, const QString& texto) { Coluna(retorno, coluna).SetAsString(texto); }

QString Le(TQuery& retorno, const char* coluna) { return Coluna(retorno, coluna).AsString(); }

// Built from what the columns kept, so leading zeros of numbers are gone.
QString Resumo(TQuery& retorno, TResumo resumo) {
    const QString banco = Le(retorno, "BANCO"), agencia = Le(retorno, "AGENCIA"), conta = Le(retorno, "CONTA_CORRENTE");
    const QString contaComDigito = conta + u'-' + Le(retorno, "DIGITO_CONTA_CORRENTE");
    switch (resumo) {
    case TResumo::Conta: return banco + u'/' + agencia + u'-' + Le(retorno, "DIGITO_AGENCIA") + u'/' + contaComDigito;
    case TResumo::ContaEFornecedor: return banco + u'/' + agencia + u'/' + contaComDigito + u'/' + Le(retorno, "FORNECEDOR");
    case TResumo::ContaSemDigitos: return banco + u'/' + agencia + u'/' + conta;
    default: return banco + u'/' + Le(retorno, "FORNECEDOR");
    }
}

void GravaFavorecido(TQuery& retorno, const TOrigem& o, const TSegmentoRetorno& s) {
    Grava(retorno, "FORNECEDOR", Campo(o.linha, s.Fornecedor));
    Grava(retorno, "BANCO", LeDigitos(o, "BANCO", s.Banco, TFalta::Vazia));
    const bool temConta = s.BancoDaConta == 0 || Coluna(retorno, "BANCO").AsFloat() == s.BancoDaConta;
    const auto daConta = [&](TColunas colunas) { return temConta ? Campo(o.linha, colunas) : QString(); };
    Grava(retorno, "AGENCIA", daConta(s.Agencia));
    Grava(retorno, "DIGITO_AGENCIA", daConta(s.DigitoAgencia));
    Grava(retorno, "CONTA_CORRENTE", temConta ? LeDigitos(o, "CONTA_CORRENTE", s.Conta, TFalta::Vazia) : QString());
    Grava(retorno, "DIGITO_CONTA_CORRENTE", daConta(s.DigitoConta));
    if (s.Resumo != TResumo::Nenhum) Grava(retorno, "CAMPO_TOTAL", Resumo(retorno, temConta ? s.Resumo : TResumo::Fornecedor));
}

void GravaVeredito(const TLeitorRetorno& leitor, TQuery& retorno, const TOrigem& o, const TSegmentoRetorno& s, TVeredito veredito) {
    if (veredito == TVeredito::Nenhum) return;
    const bool aceito = veredito != TVeredito::Rejeitado;
    Grava(retorno, "SITUACAO", aceito ? QStringLiteral("OK") : QStringLiteral("REJEITADO"));
    if (aceito) Coluna(retorno, "DATA_PAGAMENTO").SetAsDateTime(LeData(o, "DATA_PAGAMENTO", s.Pagamento, s.Datas));
    else Coluna(retorno, "DATA_PAGAMENTO").Clear();
    if (leitor.GravaAgendamento) Coluna(retorno, "AGENDAMENTO").SetAsInteger(veredito == TVeredito::Agendado ? 1 : 0);
}

struct TDetalhe {
    const TOrigem& origem;
    const TSegmentoRetorno& segmento;
    const TReferencia& referencia;
    const TItemEnviado& item;
    int id;
    const TLote& lote;
    const QStringList& ocorrencias;
    int tipoRetorno;
};

bool Processa(const TSegmentoRetorno& s, const QString& linha) { return s.Processa.contains(Campo(linha, s.Situacao)); }

TVeredito Veredito(const TLeitorRetorno& leitor, const TDetalhe& d) {
    const TVeredito veredito = leitor.Veredito(d.tipoRetorno, d.ocorrencias);
    const bool semData = leitor.SemPagamento.contains(Campo(d.origem.linha, d.segmento.Pagamento));
    if (veredito == TVeredito::Rejeitado) return semData && !leitor.RejeicaoSemPagamento ? TVeredito::Nenhum : veredito;
    const bool naoProcessa = d.segmento.Situacao.De > 0 && !Processa(d.segmento, d.origem.linha);
    return semData || naoProcessa ? TVeredito::Nenhum : veredito;
}

TVeredito PreencheLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& d) {
    const TSegmentoRetorno& s = d.segmento;
    const TOrigem& o = d.origem;
    Coluna(retorno, "ID").SetAsInteger(d.id);
    GravaFavorecido(retorno, o, s);
    Grava(retorno, "CGC", Campo(o.linha, s.Cgc));
    Grava(retorno, "NUMERO_PAGAMENTO", d.referencia.NumeroPagamento);
    const bool transferencia = d.referencia.Tipo == TTipoItem::Transferencia;
    Grava(retorno, "TIPO", !d.referencia.Marca.isEmpty() ? d.referencia.Marca : transferencia ? QStringLiteral("T") : QStringLiteral("D"));
    const double pago = LeValor(o, "VALOR_PAGAMENTO", s.ValorPagamento);
    Coluna(retorno, "VALOR_DOCUMENTO").SetAsFloat(LeValor(o, "VALOR_DOCUMENTO", s.ValorDocumento));
    Coluna(retorno, "VALOR_PAGAMENTO").SetAsFloat(pago);
    Grava(retorno, "TIPO_DOCUMENTO",
          s.TipoDocumento.De > 0                ? LeDigitos(o, "TIPO_DOCUMENTO", s.TipoDocumento, TFalta::Vazia)
          : leitor.Arquivo.ServicoLote.De > 0 ? d.lote.servico
                                              : QStringLiteral("00"));
    Grava(retorno, "FORMA_PAGAMENTO",
          s.FormaPagamento.De > 0 ? LeDigitos(o, "FORMA_PAGAMENTO", s.FormaPagamento, TFalta::Vazia) : d.lote.formaLancamento);
    for (int i = 0; i < d.ocorrencias.size(); ++i) Grava(retorno, ColunasOcorrencia[i], d.ocorrencias[i]);
    Grava(retorno, "NUMERO_TITULO", s.NumeroTitulo.De > 0 ? Campo(o.linha, s.NumeroTitulo) : FloatToStr(d.item.SequencialTituloPagar));
    Coluna(retorno, "ID_TITULO_PAGAR_MODALIDADE").SetAsFloat(d.item.IdTituloPagarModalidade);
    if (s.Situacao.De > 0) Coluna(retorno, "PROCESSAR").SetAsInteger(Processa(s, o.linha) ? 1 : 0);

    if (const auto vencimento = DataExata(CampoBruto(o.linha, s.Vencimento), s.Datas))
        Coluna(retorno, "DATA_VENCIMENTO").SetAsDateTime(*vencimento);
    if (leitor.CodigoBanco.De > 0) Grava(retorno, "CODIGO_BANCO", LeDigitos(o, "CODIGO_BANCO", leitor.CodigoBanco));
    if (leitor.Completa) leitor.Completa(retorno, o.linha, s);
    const TVeredito veredito = Veredito(leitor, d);
    GravaVeredito(leitor, retorno, o, s, veredito);
    return veredito;
}

TVeredito AcrescentaLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& detalhe) {
    retorno.Append();
    try {
        const TVeredito veredito = PreencheLinha(leitor, retorno, detalhe);
        retorno.Post();
        return veredito;
    } catch (...) {
        retorno.Cancel();
        throw;
    }
}

// The item of the statement's number, with its title number and, unless
// the statement reads none, its modality id.
//
// One query for each statement, closed after each lookup: a reading of
// many details makes its fields once.
std::optional<TItemEnviado> ItemSemRetorno(const QStringList& sql, double sequencial, const char* titulo,
                                           const char* modalidade) {
    static std::map<QStringList, std::unique_ptr<TQuery>> consultas;
    std::unique_ptr<TQuery>& consulta = consultas[sql];
    if (!consulta) consulta = NovaQuery(sql);
    TQuery& item = *consulta;
    const auto fecha = qScopeGuard([&item] { item.Close(); });
    item.ParamByName("sequencial").SetAsFloat(sequencial);
    item.Open();
    if (item.IsEmpty()) return std::nullopt;
    return TItemEnviado{item.FieldByName(titulo).AsFloat(), modalidade ? item.FieldByName(modalidade).AsFloat() : 0};
}

}  // namespace

QString CampoBruto(const QString& Linha, TColunas Colunas) {
    if (Colunas.De <= 0) return {};
    return Linha.mid(Colunas.De - 1, Colunas.Ate - Colunas.De + 1);
}

QString Campo(const QString& Linha, TColunas Colunas) { return CampoBruto(Linha, Colunas).trimmed(); }

std::optional<TItemEnviado> LocalizaItemPagamento(const QString& Comentario, double Sequencial) {
    return ItemSemRetorno({"select " + Comentario + " rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade",
                           "  from torva_fin.item_pagamento_eletronico",
                           " where sequencial_item_pagamento = :sequencial and (retorno <> 'O' or retorno is null)"},
                          Sequencial, "sequencial_titulo_pagar", "id_titulo_pagar_modalidade");
}

std::optional<TItemEnviado> LocalizaModalidadeRastreamento(const QString& Comentario, const QString& Codigo) {
    auto modalidade = NovaQuery({"select " + Comentario + " rownum, id_titulo_pagar_modalidade",
                                 "  from torva_fin.titulo_pagar_modalidade",
                                 " where codigo_rastreamento = :codigo_rastreamento"});
    modalidade->ParamByName("codigo_rastreamento").SetAsString(Codigo);
    modalidade->Open();
    if (modalidade->IsEmpty()) return std::nullopt;
    return TItemEnviado{0, modalidade->FieldByName("id_titulo_pagar_modalidade").AsFloat()};
}

std::optional<TItemEnviado> LocalizaItemTransferencia(const QString& Comentario, double Sequencial) {
    return ItemSemRetorno({"select " + Comentario + " rownum, id_item_pagamento_transf",
                           "  from torva_fin.item_pagamento_transferencia",
                           " where id_item_pagamento_transf = :sequencial and (retorno <> 'O' or retorno is null)"},
                          Sequencial, "id_item_pagamento_transf", nullptr);
}

void ExecutaRetorno(const TLeitorRetorno& Leitor, TF_Processar_Retorno& Form) {
    TQuery& retorno = *Form.Q_Retorno;
    Esvazia(retorno);
    const QString caminho = Form.Edit2->Text();
    const QString cabecalho = ConfereArquivo(Leitor.Arquivo, caminho);
    Form.repaint();
    if (Leitor.TipoRetornoNoCabecalho.De > 0)
        Form.TipoRetorno = LeDigitos({caminho, 1, cabecalho}, "TipoRetorno", Leitor.TipoRetornoNoCabecalho).toInt();
    if (Leitor.AposContagem) Leitor.AposContagem(Form);

    TTextFile arquivo;
    arquivo.Reset(caminho, LinhaMaxima);
    TLote lote;
    TLeitura leitura;
    for (int tratados = 0; !arquivo.Eof();) {
        const QString linha = arquivo.ReadLn();
        const TOrigem origem{caminho, arquivo.LinesRead(), linha};
        if (!Leitor.Arquivo.TipoLote.isEmpty() && Campo(linha, Leitor.Arquivo.TipoRegistro) == Leitor.Arquivo.TipoLote) {
            lote = LeLote(Leitor, origem);
            continue;
        }
        const TSegmentoRetorno* segmento = SegmentoTratado(Leitor, linha);
        if (!segmento) continue;
        const QStringList ocorrencias = LeOcorrencias(Leitor, *segmento, linha);
        leitura.ComPagamento = leitura.ComPagamento || ocorrencias.contains(u"00");
        if (Leitor.AoDetalhe) Leitor.AoDetalhe(Form, ocorrencias);
        TReferencia referencia = LeReferencia(Leitor, *segmento, linha, lote);
        if (const auto item = LocalizaItem(Leitor, referencia, Form)) {
            const TVeredito veredito = AcrescentaLinha(
                Leitor, retorno, {origem, *segmento, referencia, *item, tratados + 1, lote, ocorrencias, Form.TipoRetorno});
            if (veredito == TVeredito::Rejeitado && Form.TipoRetorno == 1) leitura.RejeitadoNoAgendamento = true;
        }
        ++tratados;
    }
    arquivo.Close();
    retorno.First();
    if (Leitor.AoFim) Leitor.AoFim(Form, leitura);
}
