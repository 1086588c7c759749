# Run by Blender in the background (tests/import/check_blender.sh):
#   blender --background --factory-startup --python blender_models.py -- reexport IN.glb OUT.glb
#       imports IN.glb with Blender's glTF importer and exports it again,
#       custom properties (glTF extras) included;
#   blender --background --factory-startup --python blender_models.py -- move IN.glb OUT.glb NODE DX
#       the same, with the object NODE moved DX metres along x first (in
#       its parent's axes, as a user drags it);
#   blender --background --factory-startup --python blender_models.py -- cube OUT.glb
#       makes a cube textured with a picture of four colours, with two
#       smaller cubes as its children, and exports it;
#   blender --background --factory-startup --python blender_models.py -- house DIR
#       makes a house (walls textured with "wall paper.png", a door in a
#       colour of its own, a pyramid roof parented to the walls) and writes
#       DIR/parented.glb, DIR/applied.glb (the roof's parent link cleared,
#       its place kept), DIR/house.obj with its .mtl and picture, and
#       DIR/nouv.glb (the walls without texture coordinates);
#   blender --background --factory-startup --python blender_models.py -- sphere OUT.glb
#       makes a UV sphere divided by a subdivision surface into about a
#       million triangles, and exports it.
import sys

import bpy
import numpy

# Blender 3.4's glTF importer still names numpy.bool, which numpy 1.24 (the
# one Debian ships with it) no longer has.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

args = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)



def textured(name, picture, colours, size=64):
    """A material showing a picture of vertical stripes in the colours."""
    image = bpy.data.images.new(picture, size, size, alpha=True)
    pixels = []
    for y in range(size):
        for x in range(size):
            pixels += colours[x * len(colours) // size]
    image.pixels = pixels
    image.filepath_raw = picture
    image.file_format = "PNG"
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    shader = material.node_tree.nodes["Principled BSDF"]
    texture = material.node_tree.nodes.new("ShaderNodeTexImage")
    texture.image = image
    texture.interpolation = "Closest"
    material.node_tree.links.new(texture.outputs["Color"], shader.inputs["Base Color"])
    return material, image


def coloured(name, colour):
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    material.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = colour
    material.diffuse_color = colour
    return material


if args[0] in ("reexport", "move"):
    bpy.ops.import_scene.gltf(filepath=args[1])
    if args[0] == "move":
        bpy.data.objects[args[3]].location.x += float(args[4])
    bpy.ops.export_scene.gltf(filepath=args[2], export_format="GLB", export_extras=True)
elif args[0] == "house":
    import os
    out = args[1]
    walls_material, image = textured("Wall paper", "wall paper.png",
                                     [(0.8, 0.1, 0.1, 1), (0.9, 0.8, 0.2, 1)])
    image.filepath_raw = os.path.join(out, "wall paper.png")
    image.save()
    door_material = coloured("Door", (0.35, 0.18, 0.05, 1))
    roof_material = coloured("Roof", (0.1, 0.1, 0.6, 1))
    bpy.ops.mesh.primitive_cube_add(size=2, location=(0, 0, 1))
    walls = bpy.context.active_object
    walls.name = "walls"
    walls.data.materials.append(walls_material)
    bpy.ops.mesh.primitive_cube_add(size=1, location=(0, -1.05, 0.5), scale=(0.4, 0.05, 0.5))
    door = bpy.context.active_object
    door.name = "door"
    door.data.materials.append(door_material)
    bpy.ops.mesh.primitive_cone_add(vertices=4, radius1=1.6, depth=1.2, location=(0, 0, 2.6),
                                    rotation=(0, 0, 0.785398))
    roof = bpy.context.active_object
    roof.name = "roof"
    roof.data.materials.append(roof_material)
    # Parented as Blender's Ctrl-P does: the roof keeps its place.
    roof.parent = walls
    roof.matrix_parent_inverse = walls.matrix_world.inverted()
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, "parented.glb"), export_format="GLB")
    bpy.ops.wm.obj_export(filepath=os.path.join(out, "house.obj"), export_materials=True,
                          path_mode="RELATIVE", export_selected_objects=False)
    world = roof.matrix_world.copy()
    roof.parent = None
    roof.matrix_world = world
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, "applied.glb"), export_format="GLB")
    walls.data.uv_layers.remove(walls.data.uv_layers[0])
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, "nouv.glb"), export_format="GLB")
elif args[0] == "sphere":
    bpy.ops.mesh.primitive_uv_sphere_add(segments=64, ring_count=32, radius=1)
    ball = bpy.context.active_object
    ball.data.materials.append(coloured("Ball", (0.7, 0.3, 0.1, 1)))
    modifier = ball.modifiers.new("divide", "SUBSURF")
    modifier.levels = 4
    modifier.render_levels = 4
    bpy.ops.export_scene.gltf(filepath=args[1], export_format="GLB", export_apply=True)
else:
    # Quarters red, green, blue and yellow.
    size = 64
    image = bpy.data.images.new("quarters", size, size, alpha=True)
    pixels = []
    for y in range(size):
        for x in range(size):
            top, left = y >= size // 2, x < size // 2
            pixels += {(True, True): (1, 0, 0, 1), (True, False): (0, 1, 0, 1),
                       (False, True): (0, 0, 1, 1), (False, False): (1, 1, 0, 1)}[(top, left)]
    image.pixels = pixels
    image.filepath_raw = args[1] + ".png"
    image.file_format = "PNG"
    image.save()
    material = bpy.data.materials.new("quarters")
    material.use_nodes = True
    shader = material.node_tree.nodes["Principled BSDF"]
    texture = material.node_tree.nodes.new("ShaderNodeTexImage")
    texture.image = image
    texture.interpolation = "Closest"
    material.node_tree.links.new(texture.outputs["Color"], shader.inputs["Base Color"])

    bpy.ops.mesh.primitive_cube_add(size=2, location=(0, 0, 0))
    body = bpy.context.active_object
    body.name = "body"
    body.data.materials.append(material)
    for name, x in (("left", -2.0), ("right", 2.0)):
        bpy.ops.mesh.primitive_cube_add(size=0.5, location=(x, 0, 0))
        part = bpy.context.active_object
        part.name = name
        part.data.materials.append(material)
        part.parent = body
    bpy.ops.export_scene.gltf(filepath=args[1], export_format="GLB")
