# Turns the EMBOSS manual pages (man macros as DocBook writes them) into one HTML page
# each, named after the page's title, in the folder given as `out`. The pages arrive
# concatenated; every page begins with its .TH line.

function closeParagraph() {
    if (inParagraph) { closeFont(); printf "</p>\n" > page; inParagraph = 0 }
}
function openParagraph() {
    if (!inParagraph && !inPre) { printf "<p>" > page; inParagraph = 1 }
}
function closeFont() {
    if (font != "") { printf "</%s>", font > page; font = "" }
}
function closePage() {
    if (page == "") return
    closeParagraph()
    while (depth > 0) { printf "</div>\n" > page; depth-- }
    if (inPre) { printf "</pre>\n" > page; inPre = 0 }
    printf "</body>\n</html>\n" > page
    close(page)
    page = ""
}
function unquote(s) {
    gsub(/^[ \t]*"|"[ \t]*$/, "", s)
    return s
}
# The text of a line with its troff escapes resolved and HTML-escaped, fonts as tags.
function text(s,    out, tag) {
    gsub(/\\-/, "-", s); gsub(/\\&/, "", s); gsub(/\\%/, "", s); gsub(/\\c$/, "", s)
    gsub(/\\\(lq/, "\342\200\234", s); gsub(/\\\(rq/, "\342\200\235", s)
    gsub(/\\\(aq|\\\*\(Aq/, "'", s); gsub(/\\\(dq/, "\"", s)
    gsub(/\\\(em/, "\342\200\224", s); gsub(/\\\(en/, "\342\200\223", s)
    gsub(/\\\(bu/, "\342\200\242", s); gsub(/\\\(co/, "\302\251", s)
    gsub(/\\ |\\~/, " ", s); gsub(/\\e/, "\001", s)
    gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s)
    out = ""
    while (match(s, /\\f[BIRP]/)) {
        out = out substr(s, 1, RSTART - 1)
        tag = substr(s, RSTART + 2, 1)
        s = substr(s, RSTART + RLENGTH)
        if (font != "") { out = out "</" font ">"; font = "" }
        if (tag == "B") font = "b"
        else if (tag == "I") font = "i"
        if (font != "") out = out "<" font ">"
    }
    out = out s
    gsub(/<b><\/b>|<i><\/i>/, "", out)
    gsub(/\\\([a-zA-Z][a-zA-Z]/, "", out); gsub(/\\/, "", out); gsub(/\001/, "\\", out)
    return out
}

/^\.TH / {
    closePage()
    n = split($0, fields, "\"")
    title = n >= 2 ? fields[2] : $2
    page = out "/" tolower(title) ".html"
    printf "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n" > page
    printf "<title>%s</title>\n</head>\n<body>\n<h1>%s</h1>\n", tolower(title), tolower(title) > page
    depth = 0; inParagraph = 0; inPre = 0; font = ""
    next
}
page == "" { next }
/^['.]\\"/ { next }
/^\.SH/ { closeParagraph(); printf "<h2>%s</h2>\n", text(unquote(substr($0, 4))) > page; next }
/^\.SS/ { closeParagraph(); printf "<h3>%s</h3>\n", text(unquote(substr($0, 4))) > page; next }
/^\.(PP|LP|P|HP|TP|IP|sp)( |$)/ { closeParagraph(); next }
/^\.br/ { if (inParagraph) printf "<br>\n" > page; next }
/^\.RS/ { closeParagraph(); printf "<div style=\"margin-left: 2em\">\n" > page; depth++; next }
/^\.RE/ { closeParagraph(); if (depth > 0) { printf "</div>\n" > page; depth-- }; next }
/^\.nf/ { closeParagraph(); printf "<pre>" > page; inPre = 1; next }
/^\.fi/ { if (inPre) { closeFont(); printf "</pre>\n" > page; inPre = 0 }; next }
/^\.[BI] / { openParagraph(); tag = substr($0, 2, 1) == "B" ? "b" : "i"
             printf "<%s>%s</%s>\n", tag, text(unquote(substr($0, 4))), tag > page; next }
/^[.']/ { next }
{ openParagraph(); printf "%s\n", text($0) > page }
END { closePage() }
