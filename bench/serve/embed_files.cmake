# Run at build time (cmake -P, with OUTPUT, SYMBOL and FILES defined; FILES a
# "|"-separated list of SERVED_PATH=SOURCE_FILE): writes OUTPUT, a C++ source
# defining the table `SYMBOL` of the files' bytes under their served paths.
# Every byte is written as a \xHH escape, so binary files (fonts) embed as
# safely as text; a backslash always ends the escape before it.
string(REPLACE "|" ";" entries "${FILES}")
set(definitions "")
set(rows "")
set(index 0)
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} served)
  math(EXPR start "${equals} + 1")
  string(SUBSTRING "${entry}" ${start} -1 source)
  file(READ "${source}" content HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" content "${content}")
  string(APPEND definitions "constexpr char file_${index}[] = \"${content}\";\n")
  string(APPEND rows "    {\"${served}\", {file_${index}, sizeof file_${index} - 1}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
"// Generated at build time by bench/serve/embed_files.cmake: edit the files it embeds.
#include \"bench/serve/embedded_files.h\"

namespace kav::bench::embedded {
namespace {

${definitions}
constexpr EmbeddedFile files[] = {
${rows}};

} // namespace

const std::span<const EmbeddedFile> ${SYMBOL} = files;

} // namespace kav::bench::embedded
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
