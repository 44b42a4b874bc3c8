#include "retorno/U_RetornoPagamento.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/core/Windows1252.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"

#include <QDate>
#include <QScopeGuard>
#include <QStringBuilder>
#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

// Past the widest layout by far; a longer line is no return's.
constexpr qsizetype LinhaMaxima = 64 * 1024;

QString DescreveColunas(TColunas c) {
    return c.De == c.Ate ? QStringLiteral("na coluna %1").arg(c.De) : QStringLiteral("nas colunas %1 a %2").arg(c.De).arg(c.Ate);
}

bool SoDigitos(QStringView texto) {
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The field where the line has it, without a copy; the empty range is nothing.
QStringView Vista(const QString& linha, TColunas colunas) {
    if (colunas.De <= 0) return {};
    return QStringView(linha).mid(colunas.De - 1, colunas.Ate - colunas.De + 1);
}

QStringView Aparado(const QString& linha, TColunas colunas) { return Vista(linha, colunas).trimmed(); }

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
    // Every byte is a character of the code page: only the header and the
    // last line need their text.
    QString cabecalho, ultima;
    while (!arquivo.Eof()) {
        const QByteArray& linha = arquivo.ReadBytesLn();
        if (arquivo.LinesRead() == 1) cabecalho = FromWindows1252(linha);
        if (linha.size() != a.Largura)
            Recusa(a, caminho,
                   QStringLiteral("a linha %1 tem %2 caracteres, não %3").arg(arquivo.LinesRead()).arg(linha.size()).arg(a.Largura));
        if (arquivo.Eof()) ultima = FromWindows1252(linha);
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

[[noreturn]] void CampoInvalido(const TOrigem& o, const char* campo, TColunas c, QStringView texto, const QString& esperado) {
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
QStringView LeDigitos(const TOrigem& o, const char* campo, TColunas c, TFalta falta = TFalta::Recusada) {
    const QStringView texto = Vista(o.linha, c);
    const int largura = c.Ate - c.De + 1;
    const auto branco = [](QChar ch) { return ch == u' '; };
    const bool vazio = c.De <= 0 || (texto.size() == largura && std::all_of(texto.begin(), texto.end(), branco));
    if (falta == TFalta::Vazia && vazio) return {};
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
std::optional<TDateTime> DataExata(QStringView texto, TFormatoData formato) {
    const auto& f = DoFormato(formato);
    if (texto.size() != f.largura || !SoDigitos(texto)) return std::nullopt;
    const int digitosAno = f.largura - 4;
    // Digits already: their value without a conversion routine.
    const auto numero = [&](int de, int digitos) {
        int valor = 0;
        for (const QChar c : texto.mid(de, digitos)) valor = valor * 10 + (c.unicode() - u'0');
        return valor;
    };
    int ano = numero(f.ano, digitosAno);
    if (digitosAno == 2) ano = AnoDeDoisDigitos(ano, formato);
    const QDate data(ano, numero(f.mes, 2), numero(f.dia, 2));
    if (!data.isValid() || data.year() < 1900 || data.year() > 2099) return std::nullopt;
    return FromQDate(data);
}

TDateTime LeData(const TOrigem& o, const char* campo, TColunas c, TFormatoData formato) {
    const QStringView texto = Vista(o.linha, c);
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
    if (!a.TipoDetalhe.isEmpty() && Vista(linha, a.TipoRegistro) != a.TipoDetalhe) return nullptr;
    const QStringView segmento = Vista(linha, a.Segmento);
    for (const TSegmentoRetorno& s : leitor.Segmentos) {
        if (a.Segmento.De > 0 && !s.Segmento.isNull() && segmento != QStringView(&s.Segmento, 1)) continue;
        if (!s.Variantes.isEmpty() && !s.Variantes.contains(Aparado(linha, s.Variante))) continue;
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
    TLote lote{LeDigitos(o, "FORMA_PAGAMENTO", leitor.Arquivo.FormaLancamento).toString()};
    if (leitor.Arquivo.ServicoLote.De > 0) lote.servico = LeDigitos(o, "TIPO_DOCUMENTO", leitor.Arquivo.ServicoLote).toString();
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
    const QStringView seuNumero = Aparado(linha, s.SeuNumero);
    if (!leitor.TipoAntesDoNumero) return leitor.Referencia(seuNumero.toString());
    const bool transferencia = seuNumero.startsWith(u'T');
    const QStringView numero = transferencia || seuNumero.startsWith(u'D') ? seuNumero.mid(1) : seuNumero;
    TReferencia referencia = leitor.Referencia(numero.toString());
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
    const auto& colunas = s.Ocorrencias ? *s.Ocorrencias : leitor.Ocorrencias;
    QStringList ocorrencias;
    ocorrencias.reserve(qsizetype(colunas.size()));
    for (TColunas c : colunas) ocorrencias << Aparado(linha, c).toString();
    return ocorrencias;
}

// The host's columns of the verdicts, each found once for each set of
// fields the result opens with.
const struct TColunasRetorno {
    TFieldRef ID{QStringLiteral("ID")}, SITUACAO{QStringLiteral("SITUACAO")}, CGC{QStringLiteral("CGC")},
        FORNECEDOR{QStringLiteral("FORNECEDOR")}, BANCO{QStringLiteral("BANCO")}, AGENCIA{QStringLiteral("AGENCIA")},
        DIGITO_AGENCIA{QStringLiteral("DIGITO_AGENCIA")}, CONTA_CORRENTE{QStringLiteral("CONTA_CORRENTE")},
        DIGITO_CONTA_CORRENTE{QStringLiteral("DIGITO_CONTA_CORRENTE")}, CAMPO_TOTAL{QStringLiteral("CAMPO_TOTAL")},
        NUMERO_PAGAMENTO{QStringLiteral("NUMERO_PAGAMENTO")}, TIPO{QStringLiteral("TIPO")},
        VALOR_DOCUMENTO{QStringLiteral("VALOR_DOCUMENTO")}, VALOR_PAGAMENTO{QStringLiteral("VALOR_PAGAMENTO")},
        TIPO_DOCUMENTO{QStringLiteral("TIPO_DOCUMENTO")}, FORMA_PAGAMENTO{QStringLiteral("FORMA_PAGAMENTO")},
        NUMERO_TITULO{QStringLiteral("NUMERO_TITULO")}, ID_TITULO_PAGAR_MODALIDADE{QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")},
        PROCESSAR{QStringLiteral("PROCESSAR")}, DATA_VENCIMENTO{QStringLiteral("DATA_VENCIMENTO")},
        DATA_PAGAMENTO{QStringLiteral("DATA_PAGAMENTO")}, AGENDAMENTO{QStringLiteral("AGENDAMENTO")},
        CODIGO_BANCO{QStringLiteral("CODIGO_BANCO")};
    std::array<TFieldRef, 5> IR{TFieldRef(QStringLiteral("IR1")), TFieldRef(QStringLiteral("IR2")),
                                TFieldRef(QStringLiteral("IR3")), TFieldRef(QStringLiteral("IR4")),
                                TFieldRef(QStringLiteral("IR5"))};
} Coluna;

// Each value goes through its column's type: texts are cut to their
// width, numbers are parsed, the empty text leaves the column empty.
void Grava(TQuery& retorno, const TFieldRef& coluna, QStringView texto) { coluna.In(retorno).SetAsString(texto); }

QString Le(TQuery& retorno, const TFieldRef& coluna) { return coluna.In(retorno).AsString(); }

// Built from what the columns kept, so leading zeros of numbers are gone.
QString Resumo(TQuery& retorno, TResumo resumo) {
    const QString banco = Le(retorno, Coluna.BANCO), agencia = Le(retorno, Coluna.AGENCIA);
    const QString conta = Le(retorno, Coluna.CONTA_CORRENTE);
    const auto contaComDigito = [&]() -> QString { return conta % u'-' % Le(retorno, Coluna.DIGITO_CONTA_CORRENTE); };
    switch (resumo) {
    case TResumo::Conta: return banco % u'/' % agencia % u'-' % Le(retorno, Coluna.DIGITO_AGENCIA) % u'/' % contaComDigito();
    case TResumo::ContaEFornecedor: return banco % u'/' % agencia % u'/' % contaComDigito() % u'/' % Le(retorno, Coluna.FORNECEDOR);
    case TResumo::ContaSemDigitos: return banco % u'/' % agencia % u'/' % conta;
    default: return banco % u'/' % Le(retorno, Coluna.FORNECEDOR);
    }
}

void GravaFavorecido(TQuery& retorno, const TOrigem& o, const TSegmentoRetorno& s) {
    Grava(retorno, Coluna.FORNECEDOR, Aparado(o.linha, s.Fornecedor));
    Grava(retorno, Coluna.BANCO, LeDigitos(o, "BANCO", s.Banco, TFalta::Vazia));
    const bool temConta = s.BancoDaConta == 0 || Coluna.BANCO.In(retorno).AsFloat() == s.BancoDaConta;
    const auto daConta = [&](TColunas colunas) { return temConta ? Aparado(o.linha, colunas) : QStringView(); };
    Grava(retorno, Coluna.AGENCIA, daConta(s.Agencia));
    Grava(retorno, Coluna.DIGITO_AGENCIA, daConta(s.DigitoAgencia));
    Grava(retorno, Coluna.CONTA_CORRENTE, temConta ? LeDigitos(o, "CONTA_CORRENTE", s.Conta, TFalta::Vazia) : QStringView());
    Grava(retorno, Coluna.DIGITO_CONTA_CORRENTE, daConta(s.DigitoConta));
    if (s.Resumo != TResumo::Nenhum) Grava(retorno, Coluna.CAMPO_TOTAL, Resumo(retorno, temConta ? s.Resumo : TResumo::Fornecedor));
}

void GravaVeredito(const TLeitorRetorno& leitor, TQuery& retorno, const TOrigem& o, const TSegmentoRetorno& s, TVeredito veredito) {
    if (veredito == TVeredito::Nenhum) return;
    const bool aceito = veredito != TVeredito::Rejeitado;
    Grava(retorno, Coluna.SITUACAO, aceito ? u"OK" : u"REJEITADO");
    TField& pagamento = Coluna.DATA_PAGAMENTO.In(retorno);
    if (aceito) pagamento.SetAsDateTime(LeData(o, "DATA_PAGAMENTO", s.Pagamento, s.Datas));
    else pagamento.Clear();
    if (leitor.GravaAgendamento) Coluna.AGENDAMENTO.In(retorno).SetAsInteger(veredito == TVeredito::Agendado ? 1 : 0);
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

bool Processa(const TSegmentoRetorno& s, const QString& linha) { return s.Processa.contains(Aparado(linha, s.Situacao)); }

TVeredito Veredito(const TLeitorRetorno& leitor, const TDetalhe& d) {
    const TVeredito veredito = leitor.Veredito(d.tipoRetorno, d.ocorrencias);
    const bool semData = leitor.SemPagamento.contains(Aparado(d.origem.linha, d.segmento.Pagamento));
    if (veredito == TVeredito::Rejeitado) return semData && !leitor.RejeicaoSemPagamento ? TVeredito::Nenhum : veredito;
    const bool naoProcessa = d.segmento.Situacao.De > 0 && !Processa(d.segmento, d.origem.linha);
    return semData || naoProcessa ? TVeredito::Nenhum : veredito;
}

QStringView TipoDoItem(const TReferencia& referencia) {
    if (!referencia.Marca.isEmpty()) return referencia.Marca;
    return referencia.Tipo == TTipoItem::Transferencia ? u"T" : u"D";
}

TVeredito PreencheLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& d) {
    const TSegmentoRetorno& s = d.segmento;
    const TOrigem& o = d.origem;
    Coluna.ID.In(retorno).SetAsInteger(d.id);
    GravaFavorecido(retorno, o, s);
    Grava(retorno, Coluna.CGC, Aparado(o.linha, s.Cgc));
    Grava(retorno, Coluna.NUMERO_PAGAMENTO, d.referencia.NumeroPagamento);
    Grava(retorno, Coluna.TIPO, TipoDoItem(d.referencia));
    const double pago = LeValor(o, "VALOR_PAGAMENTO", s.ValorPagamento);
    Coluna.VALOR_DOCUMENTO.In(retorno).SetAsFloat(LeValor(o, "VALOR_DOCUMENTO", s.ValorDocumento));
    Coluna.VALOR_PAGAMENTO.In(retorno).SetAsFloat(pago);
    Grava(retorno, Coluna.TIPO_DOCUMENTO,
          s.TipoDocumento.De > 0                ? LeDigitos(o, "TIPO_DOCUMENTO", s.TipoDocumento, TFalta::Vazia)
          : leitor.Arquivo.ServicoLote.De > 0 ? QStringView(d.lote.servico)
                                              : QStringView(u"00"));
    Grava(retorno, Coluna.FORMA_PAGAMENTO,
          s.FormaPagamento.De > 0 ? LeDigitos(o, "FORMA_PAGAMENTO", s.FormaPagamento, TFalta::Vazia)
                                  : QStringView(d.lote.formaLancamento));
    for (int i = 0; i < d.ocorrencias.size(); ++i) Grava(retorno, Coluna.IR[size_t(i)], d.ocorrencias[i]);
    if (s.NumeroTitulo.De > 0) Grava(retorno, Coluna.NUMERO_TITULO, Aparado(o.linha, s.NumeroTitulo));
    else Grava(retorno, Coluna.NUMERO_TITULO, FloatToStr(d.item.SequencialTituloPagar));
    Coluna.ID_TITULO_PAGAR_MODALIDADE.In(retorno).SetAsFloat(d.item.IdTituloPagarModalidade);
    if (s.Situacao.De > 0) Coluna.PROCESSAR.In(retorno).SetAsInteger(Processa(s, o.linha) ? 1 : 0);

    if (const auto vencimento = DataExata(Vista(o.linha, s.Vencimento), s.Datas))
        Coluna.DATA_VENCIMENTO.In(retorno).SetAsDateTime(*vencimento);
    if (leitor.CodigoBanco.De > 0) Grava(retorno, Coluna.CODIGO_BANCO, LeDigitos(o, "CODIGO_BANCO", leitor.CodigoBanco));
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

// A lookup of a sent item by its number, without the items the bank's
// return already settled.
struct TConsultaItem {
    const char* colunas;  // after ROWNUM
    const char* tabela;
    const char* chave;
    TFieldRef titulo;
    std::optional<TFieldRef> modalidade;  // none: the statement reads none
};

const TConsultaItem ItemPagamento{"sequencial_titulo_pagar, id_titulo_pagar_modalidade", "torva_fin.item_pagamento_eletronico",
                                  "sequencial_item_pagamento", TFieldRef(QStringLiteral("sequencial_titulo_pagar")),
                                  TFieldRef(QStringLiteral("id_titulo_pagar_modalidade"))};
const TConsultaItem ItemTransferencia{"id_item_pagamento_transf", "torva_fin.item_pagamento_transferencia",
                                      "id_item_pagamento_transf", TFieldRef(QStringLiteral("id_item_pagamento_transf")),
                                      std::nullopt};

// One query for each statement and comment, closed after each lookup: a
// reading of many details makes its fields once.
std::optional<TItemEnviado> ItemSemRetorno(const TConsultaItem& c, const QString& comentario, double sequencial) {
    static std::map<std::pair<const TConsultaItem*, QString>, std::unique_ptr<TQuery>> consultas;
    std::unique_ptr<TQuery>& consulta = consultas[{&c, comentario}];
    if (!consulta)
        consulta = NovaQuery({"select " + comentario + " rownum, " + c.colunas, QStringLiteral("  from ") + c.tabela,
                              QStringLiteral(" where ") + c.chave + " = :sequencial and (retorno <> 'O' or retorno is null)"});
    TQuery& item = *consulta;
    const auto fecha = qScopeGuard([&item] { item.Close(); });
    static const QString parametro = QStringLiteral("sequencial");
    item.ParamByName(parametro).SetAsFloat(sequencial);
    item.Open();
    if (item.IsEmpty()) return std::nullopt;
    return TItemEnviado{c.titulo.In(item).AsFloat(), c.modalidade ? c.modalidade->In(item).AsFloat() : 0};
}

}  // namespace

QString CampoBruto(const QString& Linha, TColunas Colunas) { return Vista(Linha, Colunas).toString(); }

QString Campo(const QString& Linha, TColunas Colunas) { return Aparado(Linha, Colunas).toString(); }

std::optional<TItemEnviado> LocalizaItemPagamento(const QString& Comentario, double Sequencial) {
    return ItemSemRetorno(ItemPagamento, Comentario, Sequencial);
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
    return ItemSemRetorno(ItemTransferencia, Comentario, Sequencial);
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
        if (!Leitor.Arquivo.TipoLote.isEmpty() && Aparado(linha, Leitor.Arquivo.TipoRegistro) == Leitor.Arquivo.TipoLote) {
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
