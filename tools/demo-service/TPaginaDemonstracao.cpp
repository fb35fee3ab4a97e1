#include "TServicoDemonstracao.h"

namespace tecoro::demo {

// The address carries "#/<txid>/<valor>/<comentario>", each part percent-encoded. Everything taken from the
// address is shown with textContent, never as markup.
const std::string& PaginaDemonstracao()
{
    static const std::string pagina = R"HTML(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tecoro - Pagamento de demonstração</title>
<style>
  body { font-family: system-ui, sans-serif; background: #f3f5f7; margin: 0; color: #1d2733; }
  main { max-width: 26rem; margin: 2rem auto; background: #fff; border-radius: 12px; padding: 1.5rem;
         box-shadow: 0 2px 10px rgba(0,0,0,.08); }
  h1 { font-size: 1.2rem; margin: 0 0 .25rem; }
  .aviso { color: #b3261e; font-size: .85rem; margin: 0 0 1rem; }
  .valor { font-size: 2.2rem; font-weight: 700; margin: .5rem 0; }
  .rotulo { color: #5b6675; font-size: .8rem; margin-top: .8rem; }
  .txid { font-family: monospace; font-size: .8rem; word-break: break-all; }
  button { width: 100%; margin-top: 1.5rem; padding: .9rem; font-size: 1rem; border: 0; border-radius: 8px;
           background: #1a7f37; color: #fff; cursor: pointer; }
  button:disabled { background: #9aa5b1; cursor: default; }
  #situacao { margin-top: 1rem; font-weight: 600; min-height: 1.2rem; }
  .ok { color: #1a7f37; } .erro { color: #b3261e; }
</style>
</head>
<body>
<main>
  <h1>Pagamento PIX de demonstração</h1>
  <p class="aviso">Demonstração: nenhum dinheiro é transferido.</p>
  <div class="rotulo">Valor</div>
  <div class="valor" id="valor">-</div>
  <div class="rotulo">Comentário</div>
  <div id="comentario">-</div>
  <div class="rotulo">Identificador da cobrança</div>
  <div class="txid" id="txid">-</div>
  <button id="confirmar" disabled>Confirmar pagamento</button>
  <div id="situacao"></div>
</main>
<script>
(function () {
  var partes = location.hash.replace(/^#\/?/, '').split('/');
  function parte(i) {
    try { return decodeURIComponent(partes[i] || ''); } catch (e) { return partes[i] || ''; }
  }
  var txid = parte(0), valor = parte(1), comentario = parte(2);
  var botao = document.getElementById('confirmar');
  var situacao = document.getElementById('situacao');
  function mostrar(texto, classe) { situacao.textContent = texto; situacao.className = classe || ''; }
  function pago(data) {
    botao.disabled = true;
    botao.textContent = 'Pagamento confirmado';
    mostrar('Pagamento confirmado em ' + data + '. O caixa verá a cobrança como recebida em instantes.', 'ok');
  }
  function recusada(texto) {
    botao.disabled = true;
    botao.textContent = 'Pagamento indisponível';
    mostrar(texto, 'erro');
  }
  document.getElementById('txid').textContent = txid || '-';
  document.getElementById('valor').textContent = valor ? 'R$ ' + valor : '-';
  document.getElementById('comentario').textContent = comentario || '(sem comentário)';
  if (!txid) { mostrar('Endereço incompleto: abra esta página pelo QR Code da cobrança.', 'erro'); return; }
  fetch('/v1/demonstracao/situacao?txid=' + encodeURIComponent(txid))
    .then(function (r) {
      if (r.status === 404) { mostrar('Cobrança não encontrada.', 'erro'); return null; }
      return r.json();
    })
    .then(function (j) {
      if (!j) { return; }
      if (j.datapaga) {
        pago(j.datapaga);
        if (j.devolvido) {
          mostrar(situacao.textContent + ' Devolvido ao pagador: R$ ' + j.devolvido.replace('.', ',') + '.', 'ok');
        }
      }
      else if (j.mensagem) { recusada(j.mensagem); }
      else { botao.disabled = false; }
    })
    .catch(function () { mostrar('Serviço de demonstração indisponível.', 'erro'); });
  botao.addEventListener('click', function () {
    botao.disabled = true;
    mostrar('Confirmando...');
    fetch('/v1/demonstracao/pagamento', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ txid: txid })
    })
      .then(function (r) {
        if (r.status === 410) { return r.text().then(function (t) { recusada(t); return null; }); }
        if (!r.ok) { return r.text().then(function (t) { throw new Error(t); }); }
        return r.json();
      })
      .then(function (j) { if (j) { pago(j.datapaga); } })
      .catch(function (e) { botao.disabled = false; mostrar(e.message || 'Falha ao confirmar.', 'erro'); });
  });
})();
</script>
</body>
</html>
)HTML";
    return pagina;
}

} // namespace tecoro::demo
