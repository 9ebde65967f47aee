# Writes the hoofbeat(6) manual page from README.md, so the page and the README never disagree:
# the README's first description paragraph becomes DESCRIPTION, its "Command line" section
# SYNOPSIS (the indented block) and OPTIONS (the bullets, the paragraphs and the table), and
# "Where data is kept" FILES.
#
#   awk -v version=0.1.0 -v date=2026-12-24 -v out=hoofbeat.6 -f manpage.awk README.md
#
# Plain POSIX awk (Debian's mawk has no gawk extensions).

# Escapes roff's special characters and turns `code` into bold; `incode` carries an open code span
# over to the next line.
function inline(s,    r, c, i) {
    r = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "`") {
            r = r (incode ? "\\fR" : "\\fB")
            incode = !incode
        } else if (c == "\\") {
            r = r "\\e"
        } else if (c == "-" && incode) {
            r = r "\\-"
        } else {
            r = r c
        }
    }
    return r
}

# One line of filled text: no leading blanks (roff would break the line there) and no leading
# dot or quote (roff would read a request).
function text(s) {
    sub(/^[ \t]+/, "", s)
    s = inline(s)
    if (s ~ /^[.']/) s = "\\&" s
    return s
}

function emit(s) { print s > out }

function trim(s) {
    sub(/^[ \t]+/, "", s)
    sub(/[ \t]+$/, "", s)
    return s
}

BEGIN {
    if (out == "") out = "/dev/stdout"
    section = ""
    emit(".\\\" Generated from README.md by packaging/manpage.awk; edit the README instead.")
    emit(".TH HOOFBEAT 6 \"" date "\" \"hoofbeat " version "\" \"Games\"")
    emit(".SH NAME")
    emit("hoofbeat \\- a 3D endless runner: a horse gallops along floating floor tiles")
}

/^## / {
    section = substr($0, 4)
    if (section == "Command line") {
        emit(".SH SYNOPSIS")
        state = "synopsis"
    } else if (section == "Where data is kept") {
        emit(".SH FILES")
        state = "para"
    } else {
        state = ""
    }
    next
}

# The first paragraph that describes the game, above the first section.
# It is kept until the synopsis is out, which comes first in a manual page.
section == "" && !described && /^Hoofbeat is / { describing = 1 }
section == "" && describing {
    if ($0 ~ /^[ \t]*$/) { describing = 0; described = 1; next }
    description = description text($0) "\n"
    next
}

section == "Command line" && state == "synopsis" {
    if ($0 ~ /^    /) {
        if (!inblock) { emit(".nf"); inblock = 1 }
        emit(verbatim(substr($0, 5)))
        next
    }
    if (inblock && $0 ~ /^[ \t]*$/) {
        emit(".fi")
        inblock = 0
        if (description != "") printf ".SH DESCRIPTION\n.PP\n%s", description > out
        emit(".SH OPTIONS")
        state = "para"
        next
    }
    next
}

# A code block kept as it is, indented by four or fenced.
function verbatim(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.']/) s = "\\&" s
    return s
}

section == "Command line" || section == "Where data is kept" {
    if ($0 ~ /^```/) {
        fenced = !fenced
        emit(fenced ? ".PP\n.nf" : ".fi")
        next
    }
    if (fenced) { emit(verbatim($0)); next }
    if (!intable && !initem && $0 ~ /^    [^ ]/) {
        if (!inblock) { emit(".PP\n.nf"); inblock = 1 }
        emit(verbatim(substr($0, 5)))
        next
    }
    if (inblock) { emit(".fi"); inblock = 0 }
    if ($0 ~ /^[ \t]*$/) { fresh = 1; initem = 0; next }
    if ($0 ~ /^\| *---/) next
    if ($0 ~ /^\|/) {
        # A table row: the first cell becomes the tag, the second its text (the header is skipped).
        row = $0
        sub(/^\| */, "", row)
        sub(/ *\| *$/, "", row)
        split(row, cells, / *\| */)
        if (!intable) { intable = 1; fresh = 0; next }
        emit(".TP")
        emit(text(cells[1]))
        emit(text(cells[2]))
        fresh = 0
        next
    }
    intable = 0
    if ($0 ~ /^- /) {
        initem = 1
        item = substr($0, 3)
        # "`--option ARG`: what it does" becomes a tagged paragraph; any other bullet a plain one.
        if (item ~ /^`[^`]*`: /) {
            split(item, parts, "`: ")
            emit(".TP")
            emit(text(parts[1] "`"))
            emit(text(substr(item, length(parts[1]) + 4)))
        } else {
            emit(".PP")
            emit(text(item))
        }
        fresh = 0
        next
    }
    if (fresh) { emit(".PP"); fresh = 0 }
    emit(text($0))
    next
}

END {
    emit(".SH ENVIRONMENT")
    emit(".TP")
    emit("\\fBHOOFBEAT_ASSETS\\fR")
    emit("The folder of the game's art, sounds, music and font, in place of the one installed with")
    emit("the program (\\fI../share/hoofbeat\\fR from the folder of the \\fBhoofbeat\\fR program).")
    emit(".TP")
    emit("\\fBXDG_DATA_HOME\\fR")
    emit("Where the settings folder \\fIhoofbeat\\fR is kept (\\fI~/.local/share\\fR when unset).")
}
