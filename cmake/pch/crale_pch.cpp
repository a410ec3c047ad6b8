int crale_pch_anchor;
