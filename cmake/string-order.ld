/* String literals and small constants of every object together, after the tables: the name and
   extension lookups over all of FFmpeg's formats and codecs then read one block, not a page of each
   object's tables. */
SECTIONS
{
  .rodata.tavix.strings :
  {
    *(.rodata.str1.1) *(.rodata.str1.2) *(.rodata.str1.4) *(.rodata.str1.8) *(.rodata.str1.16) *(.rodata.str1.32)
    *(.rodata.cst4) *(.rodata.cst8) *(.rodata.cst16) *(.rodata.cst32)
  }
}
INSERT AFTER .rodata;
