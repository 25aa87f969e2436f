-- Neovim's own language client (0.7 and later) driving `tshost lsp`: opens a mapping file, waits
-- for its diagnostics, asks a hover and the code actions on one line, applies the action whose
-- title begins with APPLY, waits for the diagnostics of the edited text, and writes what it got
-- to OUT as one JSON document. Run as: nvim --headless -u NONE -c 'luafile THIS'
-- with TSHOST, MAPPING_FILE, LINE (0-based), APPLY and OUT in the environment.

local tshost = os.getenv("TSHOST")
local file = os.getenv("MAPPING_FILE")
local line = tonumber(os.getenv("LINE"))
local apply = os.getenv("APPLY")
local out = os.getenv("OUT")
local report = { log = {} }

local function finish(code)
  local handle = io.open(out, "w")
  handle:write(vim.fn.json_encode(report))
  handle:close()
  vim.cmd((code == 0 and "qall!" or "cquit! " .. code))
end

local function diagnosticsOf(buffer)
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    local lsp = (d.user_data or {}).lsp or {}
    table.insert(list, {
      line = d.lnum + 1,
      column = d.col + 1,
      severity = d.severity,
      code = d.code or lsp.code,
      message = d.message,
      source = d.source,
    })
  end
  table.sort(list, function(a, b)
    if a.line ~= b.line then return a.line < b.line end
    return a.column < b.column
  end)
  return list
end

vim.cmd("edit " .. vim.fn.fnameescape(file))
local buffer = vim.api.nvim_get_current_buf()
local uri = vim.uri_from_bufnr(buffer)
local client = vim.lsp.start_client({
  name = "tshost",
  cmd = { tshost, "lsp" },
  root_dir = vim.fn.fnamemodify(file, ":h"),
  on_exit = function(code) report.serverExit = code end,
})
if not client or not vim.lsp.buf_attach_client(buffer, client) then
  table.insert(report.log, "the client did not start")
  finish(1)
end

if not vim.wait(20000, function() return #vim.diagnostic.get(buffer) > 0 end, 20) then
  table.insert(report.log, "no diagnostics came")
  finish(1)
end
report.diagnostics = diagnosticsOf(buffer)

local position = { textDocument = { uri = uri }, position = { line = line, character = 4 } }
local hover = vim.lsp.buf_request_sync(buffer, "textDocument/hover", position, 10000) or {}
for _, answer in pairs(hover) do
  if answer.result then report.hover = answer.result.contents.value end
end

local range = { start = { line = line, character = 0 }, ["end"] = { line = line, character = 0 } }
local asked = { textDocument = { uri = uri }, range = range, context = { diagnostics = {} } }
local actions = vim.lsp.buf_request_sync(buffer, "textDocument/codeAction", asked, 10000) or {}
report.actions = {}
local chosen
for _, answer in pairs(actions) do
  for _, action in ipairs(answer.result or {}) do
    table.insert(report.actions, action.title)
    if not chosen and action.title:sub(1, #apply) == apply then chosen = action end
  end
end
if not chosen then
  table.insert(report.log, "no code action begins with " .. apply)
  finish(1)
end
report.applied = chosen.title
local before = report.diagnostics
vim.lsp.util.apply_workspace_edit(chosen.edit, "utf-16")
report.text = vim.api.nvim_buf_get_lines(buffer, 0, -1, false)

-- The edited text's diagnostics replace the first ones.
vim.wait(20000, function()
  return #vim.diagnostic.get(buffer) ~= #before
end, 20)
report.diagnosticsAfter = diagnosticsOf(buffer)

vim.lsp.stop_client(client)
vim.wait(10000, function() return report.serverExit ~= nil end, 20)
finish(0)
