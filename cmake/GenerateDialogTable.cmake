# Turns the DIALOGEX templates of a resource script into C++ data for the model backend.
# Usage: cmake -DRC=orvane.rc -DOUT=dialog_templates.cpp -P GenerateDialogTable.cmake
# The script expects one CONTROL statement a line (the form res/orvane.rc keeps) and fails
# loudly on any statement it does not understand, so the two can never drift apart.
file(STRINGS "${RC}" lines ENCODING UTF-8)

set(ws "[ \t]*")
set(num "([0-9]+)")
set(body "")
set(templates "")
set(in_dialog FALSE)
set(in_block FALSE)

macro(flush_dialog)
    string(APPEND body "const ControlTemplate kControls${dlg_id}[] = {\n${controls}};\n\n")
    string(APPEND templates "    {${dlg_id}, \"${caption}\", ${style}, \"${font}\", ${points}, ${cx}, ${cy}, kControls${dlg_id}, ${count}},\n")
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_]+)[ \t]+DIALOGEX${ws}[0-9]+${ws},${ws}[0-9]+${ws},${ws}${num}${ws},${ws}${num}")
        set(in_dialog TRUE)
        set(dlg_id "${CMAKE_MATCH_1}")
        set(cx "${CMAKE_MATCH_2}")
        set(cy "${CMAKE_MATCH_3}")
        set(controls "")
        set(count 0)
        set(style 0)
        set(caption "")
        set(font "")
        set(points 0)
    elseif(in_dialog AND NOT in_block AND line MATCHES "^STYLE[ \t]+(.*)$")
        set(style "${CMAKE_MATCH_1}")
    elseif(in_dialog AND NOT in_block AND line MATCHES "^CAPTION[ \t]+\"([^\"]*)\"")
        set(caption "${CMAKE_MATCH_1}")
    elseif(in_dialog AND NOT in_block AND line MATCHES "^FONT[ \t]+${num}${ws},${ws}\"([^\"]*)\"")
        set(points "${CMAKE_MATCH_1}")
        set(font "${CMAKE_MATCH_2}")
    elseif(in_dialog AND NOT in_block AND line MATCHES "^BEGIN")
        set(in_block TRUE)
    elseif(in_block AND line MATCHES "^END")
        flush_dialog()
        set(in_dialog FALSE)
        set(in_block FALSE)
    elseif(in_block)
        # CONTROL "text", id, "class", style, x, y, cx, cy; an icon names its icon resource
        # in place of the text: CONTROL IDR_X, id, "Static", SS_ICON, x, y, cx, cy. (The
        # ICON statement is not taken: windres leaves its size out of the template.)
        if(line MATCHES "^${ws}CONTROL[ \t]+(\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*|[0-9]+)${ws},${ws}([A-Za-z0-9_-]+)${ws},${ws}\"([^\"]*)\"${ws},([^,]+),${ws}${num}${ws},${ws}${num}${ws},${ws}${num}${ws},${ws}${num}${ws}$")
            set(text "${CMAKE_MATCH_1}")
            set(id "${CMAKE_MATCH_2}")
            set(cls "${CMAKE_MATCH_3}")
            string(STRIP "${CMAKE_MATCH_4}" cstyle)
            set(geometry "${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}, ${CMAKE_MATCH_7}, ${CMAKE_MATCH_8}")
            set(resource 0)
            if(NOT text MATCHES "^\"")
                if(NOT cstyle MATCHES "(^|[ |])SS_ICON([ |]|$)")
                    message(FATAL_ERROR "${RC}: a control named by a resource must be an SS_ICON static:\n${line}")
                endif()
                set(resource "${text}")
                set(text "\"\"")
            endif()
            string(APPEND controls "    {${id}, \"${cls}\", ${text}, ${resource}, static_cast<uint32_t>(${cstyle}), ${geometry}},\n")
            math(EXPR count "${count} + 1")
        elseif(NOT line MATCHES "^${ws}$" AND NOT line MATCHES "^${ws}//")
            message(FATAL_ERROR "${RC}: a dialog line the table generator does not understand:\n${line}")
        endif()
    endif()
endforeach()

file(WRITE "${OUT}.tmp" "// Generated from ${RC} at build time; edit the resource script, not this file.
#include \"platform/dialog_template.h\"
#include \"platform/types.h\"
#include \"resource.h\"

namespace res {
namespace {

${body}const DialogTemplate kTemplates[] = {
${templates}};

} // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& dialog : kTemplates) {
        if (dialog.id == id)
            return &dialog;
    }
    return nullptr;
}

} // namespace res
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
