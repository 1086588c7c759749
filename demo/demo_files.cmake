# The files make_demo writes into the demo scene folder, relative to it:
# what the demo target generates and what the page's demo.zip holds (never
# whatever else lies in that folder, such as screenshots saved there).
set(SHP_DEMO_FILES SCENE.SHP GROUND.SHP HOUSE.SHP WINDMILL.SHP TOWER.SHP SAILS.SHP TREE.SHP FOUNTAIN.SHP
    GRAPHICS/HOUSE.PCX GRAPHICS/WALL.PCX GRAPHICS/SIDE.PCX GRAPHICS/ROOF.PCX GRAPHICS/GRASS.PCX GRAPHICS/TREE.PCX)
