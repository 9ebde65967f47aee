#!/usr/bin/perl
# The README's table of what the page downloads, against the browser build: each row's files in
# build/web/ (a row names them after an optional "label:", leaving out words in brackets; a name
# without its extension stands for the one file it starts), summed, as they are (bytes), as
# brotli sends them (FILE.br) and as gzip does (FILE.gz), a file with no such copy counting as
# it is. A figure is true when it is the build's size in its unit (KB is 1000 bytes, MB 1000000)
# with one decimal under 10 and none from 10 on.
# Without --write it checks README.md and fails naming each figure that is not true; with
# --write it puts the build's figures in (make readme-figures).
#   scripts/readme-figures.pl [--write] [WEB_BUILD]   (build/web)
use strict;
use warnings;
use File::Basename qw(dirname);

chdir(dirname($0) . "/..") or die "readme-figures: no repository above $0\n";
my $write = @ARGV && $ARGV[0] eq "--write" ? shift @ARGV : 0;
my $web = shift @ARGV // "build/web";
my $readme = "README.md";
die "readme-figures: $web/hoofbeat.wasm is missing (make web)\n" unless -f "$web/hoofbeat.wasm";

my %unit = (bytes => 1, KB => 1e3, MB => 1e6);

# A size in the unit `like` is written in (another where that one no longer fits: a KB figure
# past 1000, an MB figure under 1), with one decimal under 10 and none from 10 on, so that the
# table stays true across the few KB most changes make.
sub written {
    my ($size, $like) = @_;
    my $unit = $like =~ /^\d+(?:\.\d+)? (bytes|KB|MB)$/ ? $1 : "bytes";
    my $v = $size / $unit{$unit};
    if ($v >= 1000 || ($v < 1 && $unit ne "bytes")) {
        $unit = $size < 1e3 ? "bytes" : $size < 1e6 ? "KB" : "MB";
        $v = $size / $unit{$unit};
    }
    return sprintf("%.*f %s", $unit eq "bytes" || $v >= 10 ? 0 : 1, $v, $unit);
}

# The files a row's first cell names.
sub filesOf {
    my $cell = shift;
    $cell =~ s/^[^:]*:\s*// if $cell =~ /:/;
    $cell =~ s/\([^)]*\)//g;
    my @files;
    for my $name (grep { length } map { s/^\s+|\s+$//gr } split /,/, $cell) {
        my @found = -f "$web/$name" ? ($name) : grep { !/\.(br|gz)$/ } map { s{.*/}{}r } glob("$web/$name.*");
        die "readme-figures: the README's table names \"$name\", which is not one file of $web\n"
          unless @found == 1;
        push @files, "$web/$found[0]";
    }
    return @files;
}

sub sizeOf {
    my ($column, @files) = @_;
    my $total = 0;
    for my $f (@files) {
        my $copy = $column =~ /brotli/ ? "$f.br" : $column =~ /gzip/ ? "$f.gz" : $f;
        $total += -s (-f $copy ? $copy : $f);
    }
    return $total;
}

open(my $in, "<", $readme) or die "readme-figures: cannot read $readme\n";
my @lines = <$in>;
close($in);
my (@columns, $rows, @wrong);
for my $line (@lines) {
    if ($line =~ /^\| file \| bytes \|/) {
        @columns = map { s/^\s+|\s+$//gr } split /\|/, $line =~ s/^\||\|\s*$//gr;
        $rows = 0;
        next;
    }
    if (@columns && $line =~ /^\|/) {
        next if $line =~ /^\| ---/;
        my @cells = map { s/^\s+|\s+$//gr } split /\|/, $line =~ s/^\||\|\s*$//gr;
        my @files = filesOf($cells[0]);
        for my $i (1 .. $#cells) {
            next unless $i <= $#columns && $cells[$i] =~ /^\d+(?:\.\d+)? (?:bytes|KB|MB)$/;
            my $true = written(sizeOf($columns[$i], @files), $cells[$i]);
            next if $true eq $cells[$i];
            push @wrong, "$cells[0], $columns[$i]: the README says $cells[$i], $web holds $true";
            $cells[$i] = $true;
        }
        $line = "| " . join(" | ", @cells) . " |\n";
        ++$rows;
        next;
    }
    @columns = () if @columns && $rows;
}
die "readme-figures: no table of what the page downloads in $readme\n" unless defined $rows;

if ($write) {
    if (@wrong) {
        open(my $out, ">", $readme) or die "readme-figures: cannot write $readme\n";
        print $out @lines;
        close($out) or die "readme-figures: cannot write $readme\n";
    }
    print "readme-figures: $readme holds the sizes of $web" . (@wrong ? " (" . @wrong . " written)" : "") . "\n";
    exit 0;
}
if (@wrong) {
    print STDERR "readme-figures: $_\n" for @wrong;
    print STDERR "readme-figures: write the build's sizes in with make readme-figures\n";
    exit 1;
}
print "readme-figures: the sizes in $readme are those of $web\n";
